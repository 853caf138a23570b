#pragma once
// A non-blocking TCP socket on a plain descriptor. It reports read and write readiness and
// leaves every byte and both directions to its owner: Qt's own sockets close both directions
// as soon as the peer ends its sending side, which a proxy cannot afford, since the other
// direction may still be carrying the response.
// Not a QObject: an idle proxy tunnel holds two of these, and readiness reaches the owner as a
// plain call, without a signal connection per socket.
#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <QHostAddress>

#include "proxy/server/socket_error.h"

#ifdef __linux__
#include "proxy/server/event_poller.h"
#endif

#include <coroutine>
#include <memory>
#include <sys/types.h>

class QTimer;

namespace ravo::proxy {

// For a thread that serves only sockets: SIGPIPE stays held back for the thread's life, so a move
// into a socket costs no change of the signal mask (a raised one is still taken off at once).
void holdSigpipeOnThisThread();
// The same, and the thread's poller made at once rather than with its first socket.
void prepareSocketThread();

#ifdef __linux__
class RawSocket : private EventPoller::Client
#else
class RawSocket
#endif
{
public:
    // What the socket tells its owner while the matching events are on.
    class Events
    {
    public:
        virtual void readable() = 0;
        virtual void writable() = 0;

    protected:
        ~Events() = default;
    };

    // read() results that are not a byte count.
    static constexpr qint64 EndOfStream = -1;
    static constexpr qint64 Failed = -2;

    // Takes ownership of a connected descriptor (an accepted one, for instance).
    explicit RawSocket(int fd);
    // The same for a descriptor known to be non-blocking and close-on-exec already (see
    // accept()): nothing to ask the system.
    struct Prepared
    {
    };
    RawSocket(int fd, Prepared);
    ~RawSocket();
    RawSocket(const RawSocket &) = delete;
    RawSocket &operator=(const RawSocket &) = delete;

    // A listening TCP descriptor bound to `address` (port 0: any free one), non-blocking and
    // close-on-exec, and the port it got; throws SocketError with the bind error.
    struct Listening
    {
        int fd;
        quint16 port;
    };
    static Listening listenOn(const QHostAddress &address, quint16 port, int backlog);

    // On a listening socket: the next connection's descriptor, non-blocking and close-on-exec,
    // or -1 when none is waiting (errno tells why).
    int accept();

    // Opens a TCP connection; throws SocketError with the system's reason, TimeoutError once
    // the deadline has passed.
    static QCoro::Task<std::unique_ptr<RawSocket>> connectTo(QHostAddress address, quint16 port,
                                                             QDeadlineTimer deadline = QDeadlineTimer::Forever);

    // The one told about readiness; may be changed at any time.
    void setEvents(Events *events) { m_events = events; }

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
    // co_await socket.untilReadable() (or untilWritable()) suspends a coroutine until the next
    // such event, which it takes in place of the owner; for the steps that run before the
    // owner reads (connecting, a handshake). The coroutine resumes inside the event. The write
    // notifier goes afterwards: only a connect waits to write like this, once. Past the
    // deadline the wait ends with TimeoutError.
    class Wait;
    Wait untilReadable(QDeadlineTimer deadline = QDeadlineTimer::Forever);
    Wait untilWritable(QDeadlineTimer deadline = QDeadlineTimer::Forever);

    void shutdownWrite();
    void close();

    bool isOpen() const { return m_fd >= 0; }
    QString errorString() const { return m_error; }
    QHostAddress localAddress() const;
    void setNoDelay(bool on);

private:
    // A read's or a write's system result as this class reports it (see read() and write()).
    qint64 readResult(ssize_t n);
    qint64 writeResult(ssize_t n);
    qint64 closedForWriting();
    qint64 fail();
    void watch();
    void unwatch();

    int m_fd;
    Events *m_events = nullptr;
    QString m_error;
#ifdef __linux__
    void pollReadable() override;
    void pollWritable() override;

    EventPoller *m_poller = nullptr;
    std::uint64_t m_pollKey = 0;
#else
    class Notifier;
    Notifier *notifier(bool read);

    std::unique_ptr<Notifier> m_readNotifier;
    std::unique_ptr<Notifier> m_writeNotifier;
#endif
};

class RawSocket::Wait final : public RawSocket::Events
{
public:
    Wait(RawSocket &socket, bool read, QDeadlineTimer deadline)
        : m_socket(socket), m_read(read), m_deadline(deadline)
    {
    }
    ~Wait();

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiter);
    void await_resume();

private:
    void readable() override;
    void writable() override;
    void ready();

    RawSocket &m_socket;
    bool m_read;
    QDeadlineTimer m_deadline;
    Events *m_owner = nullptr;
    std::coroutine_handle<> m_waiter;
    // Only while waiting with a deadline (made in await_suspend(), so a copy made before has none).
    QTimer *m_timer = nullptr;
    bool m_timedOut = false;
};

} // namespace ravo::proxy
