#pragma once
// A connected socket seen as two byte streams. Incoming chunks go to the socket's Events once a
// reader listens, and stop while it is paused. Outgoing bytes are queued: write() never blocks,
// keeps what the kernel cannot take yet and sends it, in order, when the socket is writable.
// A writer that respects pendingBytes() and drained() keeps memory bounded.
// An idle socket holds no buffer: reads go through one scratch buffer per thread, and the write
// queue exists only while it holds bytes. Nor is it a QObject: what happens is told to one
// owner by plain calls, so an idle tunnel costs no signal connections.
#include "proxy/server/kernel_pipe.h"
#include "proxy/server/raw_socket.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>

#include <functional>

class QObject;

namespace ravo::proxy {

class StreamSocket : private RawSocket::Events
{
public:
    // What the socket tells its owner (see setEvents()). A call may come from inside one of the
    // socket's own functions, as a direct signal would; the owner must not delete the socket
    // from inside one.
    class Events
    {
    public:
        virtual void received(StreamSocket &socket, const QByteArray &chunk) = 0;
        // Bytes moved on to the forwardTo() sink.
        virtual void forwarded(StreamSocket &socket, qint64 bytes) = 0;
        // The peer ended its sending side.
        virtual void ended(StreamSocket &socket) = 0;
        virtual void failed(StreamSocket &socket, const QString &error) = 0;
        // The write queue became empty.
        virtual void drained(StreamSocket &socket) = 0;
        // The sending side is finished: closed after its last byte (ok), or lost to an error.
        virtual void done(StreamSocket &socket, bool ok) = 0;

    protected:
        ~Events() = default;
    };

    explicit StreamSocket(std::unique_ptr<RawSocket> raw);
    virtual ~StreamSocket();
    StreamSocket(const StreamSocket &) = delete;
    StreamSocket &operator=(const StreamSocket &) = delete;

    // The one told what happens; nobody is told anything while there is none.
    void setEvents(Events *events) { m_events = events; }

    // Reading: nothing is delivered before listen().
    void listen();
    void pause();
    void resume();
    // From now on what arrives is moved straight into `sink` through a kernel pipe instead of
    // being delivered with received() (see kernelPipesAvailable()); forwarded() tells how much.
    // The sink counts those bytes in pendingBytes() until they are out and then tells its
    // drained(), as for write(): whoever hears it resumes this socket. Nothing may be written
    // to the sink after this.
    void forwardTo(StreamSocket *sink) { m_sink = sink; }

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

protected:
    RawSocket *raw() const { return m_raw.get(); }
    // Bytes that arrived before a reader listened (with a handshake reply, for instance); they
    // are delivered first.
    void setUnread(QByteArray bytes) { m_unread = bytes.isEmpty() ? QByteArray() : std::move(bytes); }

private:
    class FlushWait;

    void readable() override;
    void writable() override;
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
    // Wakes every flush() waiting, on the next turn; an empty error when the queue drained.
    void settleFlushes(const QString &error);
    // Runs `step` on the next turn of the event loop, unless this socket is gone by then.
    void later(std::function<void()> step);

    std::unique_ptr<RawSocket> m_raw;
    Events *m_events = nullptr;
    QByteArray m_unread;
    bool m_listening = false;
    bool m_paused = false;
    bool m_readEnded = false;
    bool m_failed = false;
    bool m_closeRequested = false;
    bool m_sendingDone = false;
    QList<QByteArray> m_queue;
    qint64 m_queueOffset = 0;
    StreamSocket *m_sink = nullptr;
    // Bytes forwarded into this socket wait here, behind the queue; held only while they do.
    std::optional<KernelPipe> m_pipe;
    qint64 m_pipedBytes = 0;
    qint64 m_pendingBytes = 0;
    FlushWait *m_flushWaits = nullptr;
    // The receiver of later() steps, made on first use: a socket that never defers has none.
    std::unique_ptr<QObject> m_laterContext;
};

} // namespace ravo::proxy
