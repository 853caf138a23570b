#pragma once
// A non-blocking TCP socket on a plain descriptor. It reports read and write readiness and
// leaves every byte and both directions to its owner: Qt's own sockets close both directions
// as soon as the peer ends its sending side, which a proxy cannot afford, since the other
// direction may still be carrying the response.
#include <QCoro/QCoroTask>
#include <QHostAddress>
#include <QObject>

#include "proxy/server/socket_error.h"

#include <memory>
#include <sys/types.h>

class QSocketNotifier;

namespace ravo::proxy {

// For a thread that serves only sockets: SIGPIPE stays held back for the thread's life, so a move
// into a socket costs no change of the signal mask (a raised one is still taken off at once).
void holdSigpipeOnThisThread();

class RawSocket : public QObject
{
    Q_OBJECT
public:
    // read() results that are not a byte count.
    static constexpr qint64 EndOfStream = -1;
    static constexpr qint64 Failed = -2;

    // Takes ownership of a connected descriptor (an accepted one, for instance).
    explicit RawSocket(int fd);
    ~RawSocket() override;

    // A listening TCP descriptor bound to `address` (port 0: any free one), non-blocking and
    // close-on-exec, and the port it got; throws SocketError with the bind error.
    struct Listening
    {
        int fd;
        quint16 port;
    };
    static Listening listenOn(const QHostAddress &address, quint16 port, int backlog);

    // Opens a TCP connection; throws SocketError with the system's reason.
    static QCoro::Task<std::unique_ptr<RawSocket>> connectTo(QHostAddress address, quint16 port);

    // Bytes read (> 0), 0 when nothing is available now, EndOfStream once the peer has ended
    // its sending side, or Failed (see errorString()).
    qint64 read(char *data, qint64 size);
    // Bytes the kernel accepted (0 when its buffer is full), or Failed.
    qint64 write(const char *data, qint64 size);
    // The same two moves between this socket and a pipe, inside the kernel (splice(2); only
    // where kernelPipesAvailable()). A peer gone away is a failure, never SIGPIPE.
    qint64 readInto(int pipeWriteEnd, qint64 size);
    qint64 writeFrom(int pipeReadEnd, qint64 size);

    void setReadEvents(bool on);
    void setWriteEvents(bool on);
    void shutdownWrite();
    void close();

    bool isOpen() const { return m_fd >= 0; }
    QString errorString() const { return m_error; }
    QHostAddress localAddress() const;
    void setNoDelay(bool on);

signals:
    void readable();
    void writable();

private:
    // A read's or a write's system result as this class reports it (see read() and write()).
    qint64 readResult(ssize_t n);
    qint64 writeResult(ssize_t n);
    qint64 closedForWriting();
    qint64 fail();
    QSocketNotifier *notifier(bool read);

    int m_fd;
    QSocketNotifier *m_readNotifier = nullptr;
    QSocketNotifier *m_writeNotifier = nullptr;
    QString m_error;
};

} // namespace ravo::proxy
