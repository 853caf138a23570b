#pragma once
// A connected socket seen as two byte streams. Incoming chunks are delivered by signal once a
// reader listens, and stop while it is paused. Outgoing bytes are queued: write() never blocks,
// keeps what the kernel cannot take yet and sends it, in order, when the socket is writable.
// A writer that respects pendingBytes() and drained() keeps memory bounded.
// An idle socket holds no buffer: reads go through one scratch buffer per thread, and the write
// queue exists only while it holds bytes.
#include "proxy/server/kernel_pipe.h"
#include "proxy/server/raw_socket.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>

namespace ravo::proxy {

class StreamSocket : public QObject
{
    Q_OBJECT
public:
    explicit StreamSocket(std::unique_ptr<RawSocket> raw);
    ~StreamSocket() override;

    // Reading: nothing is delivered before listen().
    void listen();
    void pause();
    void resume();
    // From now on what arrives is moved straight into `sink` through a kernel pipe instead of
    // being delivered with received() (see kernelPipesAvailable()); forwarded() tells how much.
    // The sink counts those bytes in pendingBytes() until they are out and then emits
    // drained(), as for write(); nothing may be written to the sink after this.
    void forwardTo(StreamSocket *sink);

    // Writing.
    void write(const QByteArray &data);
    qint64 pendingBytes() const { return m_pendingBytes; }
    // Completes when every queued byte has been handed to the kernel; throws SocketError when the
    // socket fails or is destroyed first.
    QCoro::Task<> flush();
    // Half-close: ends the sending side once the queue is written. Reading goes on.
    void close();
    // Immediate full close; queued bytes are dropped.
    void destroy();

    bool isOpen() const { return m_raw && m_raw->isOpen(); }
    // Both throw SocketError("Socket has been closed") once the socket is gone.
    QHostAddress localAddress() const;
    void setNoDelay(bool on);

signals:
    void received(const QByteArray &chunk);
    void forwarded(qint64 bytes);
    // The peer ended its sending side.
    void ended();
    void failed(const QString &error);
    // The write queue became empty.
    void drained();
    // The sending side is finished: closed after its last byte (ok), or lost to an error.
    void done(bool ok);
    // Internal: settles a waiting flush() (empty error when the queue drained).
    void flushSettled(const QString &error);

protected:
    RawSocket *raw() const { return m_raw.get(); }
    // Bytes that arrived before a reader listened (with a handshake reply, for instance); they
    // are delivered first.
    void setUnread(QByteArray bytes) { m_unread = std::move(bytes); }

private:
    void onReadable();
    void onWritable();
    void deliverUnread();
    void updateReadEvents();
    bool sendQueued();
    bool sendPiped();
    // Moves what the source has into this socket's pipe and on; a count as RawSocket::read().
    qint64 takeFrom(RawSocket &source);
    qint64 copyFrom(RawSocket &source);
    void startSending();
    void failWrite(const QString &error);
    void dropPending();
    void finishSending(bool ok);

    std::unique_ptr<RawSocket> m_raw;
    QByteArray m_unread;
    bool m_listening = false;
    bool m_paused = false;
    bool m_readEnded = false;
    bool m_failed = false;
    QList<QByteArray> m_queue;
    qint64 m_queueOffset = 0;
    StreamSocket *m_sink = nullptr;
    // Bytes forwarded into this socket wait here, behind the queue; held only while they do.
    std::optional<KernelPipe> m_pipe;
    qint64 m_pipedBytes = 0;
    qint64 m_pendingBytes = 0;
    bool m_closeRequested = false;
    bool m_sendingDone = false;
};

} // namespace ravo::proxy
