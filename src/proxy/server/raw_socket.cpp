#include "proxy/server/raw_socket.h"

#include "proxy/send_flags.h"

#include <QEvent>
#include <QSocketNotifier>
#include <QTimer>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ravo::proxy {

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Non-blocking and closed on exec (accepted descriptors come with the latter already, and so
// do ours where the system lets socket() set both). A peer that went away must turn into an
// error on write, never into SIGPIPE.
void prepareDescriptor(int fd)
{
    const int status = ::fcntl(fd, F_GETFL);
    if (!(status & O_NONBLOCK))
        ::fcntl(fd, F_SETFL, status | O_NONBLOCK);
    const int flags = ::fcntl(fd, F_GETFD);
    if (!(flags & FD_CLOEXEC))
        ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
#ifdef SO_NOSIGPIPE
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_NOSIGPIPE, &on, sizeof on);
#endif
}

// One non-blocking transfer, made again when a signal interrupts it: the system's own result.
template <typename Transfer>
ssize_t uninterrupted(Transfer transfer)
{
    ssize_t n;
    do
        n = transfer();
    while (n < 0 && errno == EINTR);
    return n;
}

bool wouldBlock()
{
    return errno == EAGAIN || errno == EWOULDBLOCK;
}

socklen_t toSockaddr(const QHostAddress &address, quint16 port, sockaddr_storage &storage)
{
    std::memset(&storage, 0, sizeof storage);
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        auto *in6 = reinterpret_cast<sockaddr_in6 *>(&storage);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(port);
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        std::memcpy(&in6->sin6_addr, bytes.c, sizeof bytes.c);
        return sizeof(sockaddr_in6);
    }
    auto *in4 = reinterpret_cast<sockaddr_in *>(&storage);
    in4->sin_family = AF_INET;
    in4->sin_port = htons(port);
    in4->sin_addr.s_addr = htonl(address.toIPv4Address());
    return sizeof(sockaddr_in);
}

// A non-blocking, close-on-exec TCP socket for `family`, in one call where the system has the
// flags for it; throws SocketError with the system's reason.
int newSocket(int family)
{
#ifdef SOCK_NONBLOCK
    const int fd = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
#else
    const int fd = ::socket(family, SOCK_STREAM, 0);
#endif
    if (fd < 0)
        throw SocketError(systemError(errno).toStdString());
#ifndef SOCK_NONBLOCK
    prepareDescriptor(fd);
#endif
    return fd;
}

#ifdef __linux__
// Set on threads that hold SIGPIPE back for their whole life (see holdSigpipeOnThisThread()).
thread_local bool t_sigpipeHeldForGood = false;

// splice(2) into a socket has no MSG_NOSIGNAL: the signal a vanished peer raises is held back
// for the call and then taken off the thread, unless something else on the thread was holding it
// back already and may want it.
class SigpipeHeld
{
public:
    SigpipeHeld()
    {
        sigemptyset(&m_set);
        sigaddset(&m_set, SIGPIPE);
        if (t_sigpipeHeldForGood)
            return;
        sigset_t previous;
        pthread_sigmask(SIG_BLOCK, &m_set, &previous);
        m_restore = sigismember(&previous, SIGPIPE) != 1;
    }
    ~SigpipeHeld()
    {
        if (!t_sigpipeHeldForGood && !m_restore)
            return;
        if (m_raised) {
            const timespec now{};
            while (sigtimedwait(&m_set, nullptr, &now) < 0 && errno == EINTR) {
            }
        }
        if (m_restore)
            pthread_sigmask(SIG_UNBLOCK, &m_set, nullptr);
    }
    void raised() { m_raised = true; }

private:
    sigset_t m_set;
    bool m_restore = false;
    bool m_raised = false;
};

constexpr unsigned kSpliceFlags = SPLICE_F_MOVE | SPLICE_F_NONBLOCK;
#endif

} // namespace

void holdSigpipeOnThisThread()
{
#ifdef __linux__
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    t_sigpipeHeldForGood = true;
#endif
}

void prepareSocketThread()
{
    holdSigpipeOnThisThread();
#ifdef __linux__
    EventPoller::local();
#endif
}

RawSocket::RawSocket(int fd)
    : m_fd(fd)
{
    prepareDescriptor(fd);
    watch();
}

RawSocket::RawSocket(int fd, Prepared)
    : m_fd(fd)
{
    watch();
}

#ifdef __linux__
void RawSocket::watch()
{
    m_poller = &EventPoller::local();
    m_pollKey = m_poller->add(m_fd, this);
}

void RawSocket::unwatch()
{
    m_poller->remove(m_pollKey);
}

void RawSocket::pollReadable()
{
    if (m_events)
        m_events->readable();
}

void RawSocket::pollWritable()
{
    if (m_events)
        m_events->writable();
}

void RawSocket::setReadEvents(bool on)
{
    wantRead = on && m_fd >= 0;
    if (wantRead)
        m_poller->wake(m_pollKey);
}

void RawSocket::setWriteEvents(bool on)
{
    wantWrite = on && m_fd >= 0;
    if (wantWrite)
        m_poller->wake(m_pollKey);
}
#else
// Calls its socket's owner straight from the event, without the activated() signal: a
// connection per socket would cost more than the notifier itself.
class RawSocket::Notifier final : public QSocketNotifier
{
public:
    Notifier(RawSocket &socket, bool read)
        : QSocketNotifier(socket.m_fd, read ? Read : Write), m_socket(socket)
    {
    }

protected:
    bool event(QEvent *e) override
    {
        if (e->type() != QEvent::SockAct && e->type() != QEvent::SockClose)
            return QSocketNotifier::event(e);
        // The owner may close the socket, and so delete this notifier, before returning.
        if (Events *events = m_socket.m_events)
            type() == Read ? events->readable() : events->writable();
        return true;
    }

private:
    RawSocket &m_socket;
};

void RawSocket::watch()
{
}

// Notifiers go first: the descriptor number may be reused as soon as it is closed.
void RawSocket::unwatch()
{
    m_readNotifier.reset();
    m_writeNotifier.reset();
}

// Notifiers are made when first wanted: a socket that never waits to write never has one.
RawSocket::Notifier *RawSocket::notifier(bool read)
{
    std::unique_ptr<Notifier> &slot = read ? m_readNotifier : m_writeNotifier;
    if (!slot && m_fd >= 0)
        slot = std::make_unique<Notifier>(*this, read);
    return slot.get();
}

void RawSocket::setReadEvents(bool on)
{
    if (Notifier *events = on ? notifier(true) : m_readNotifier.get())
        events->setEnabled(on);
}

void RawSocket::setWriteEvents(bool on)
{
    if (Notifier *events = on ? notifier(false) : m_writeNotifier.get())
        events->setEnabled(on);
}
#endif

RawSocket::~RawSocket()
{
    close();
}

QCoro::Task<std::unique_ptr<RawSocket>> RawSocket::connectTo(QHostAddress address, quint16 port,
                                                             QDeadlineTimer deadline)
{
    if (address.protocol() != QAbstractSocket::IPv4Protocol
        && address.protocol() != QAbstractSocket::IPv6Protocol)
        throw SocketError("Invalid address");
    sockaddr_storage target;
    const socklen_t length = toSockaddr(address, port, target);
    auto socket = std::make_unique<RawSocket>(newSocket(target.ss_family), Prepared{});
    const int fd = socket->m_fd;
    int result;
    do {
        result = ::connect(fd, reinterpret_cast<sockaddr *>(&target), length);
    } while (result < 0 && errno == EINTR);
    if (result < 0 && errno != EINPROGRESS)
        throw SocketError(systemError(errno).toStdString());
    if (result < 0) {
        co_await socket->untilWritable(deadline);
        int error = 0;
        socklen_t size = sizeof error;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) < 0)
            error = errno;
        if (error != 0)
            throw SocketError(systemError(error).toStdString());
    }
    co_return socket;
}

RawSocket::Listening RawSocket::listenOn(const QHostAddress &address, quint16 port, int backlog)
{
    sockaddr_storage local;
    socklen_t length = toSockaddr(address, port, local);
    const int fd = newSocket(local.ss_family);
    // As Qt's own servers do: a port just left by an earlier listener can be taken again at once.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&local), length) < 0 || ::listen(fd, backlog) < 0
        || ::getsockname(fd, reinterpret_cast<sockaddr *>(&local), &length) < 0) {
        const int error = errno;
        ::close(fd);
        throw SocketError(systemError(error).toStdString());
    }
    const quint16 bound = local.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6 *>(&local)->sin6_port)
                                                      : ntohs(reinterpret_cast<sockaddr_in *>(&local)->sin_port);
    return {fd, bound};
}

int RawSocket::accept()
{
    int fd;
    do {
#ifdef SOCK_NONBLOCK
        fd = ::accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
#else
        fd = ::accept(m_fd, nullptr, nullptr);
#endif
    } while (fd < 0 && errno == EINTR);
#ifdef __linux__
    if (fd < 0 && wouldBlock())
        readable = false;
#endif
#ifndef SOCK_NONBLOCK
    if (fd >= 0)
        prepareDescriptor(fd);
#endif
    return fd;
}

RawSocket::Wait RawSocket::untilReadable(QDeadlineTimer deadline)
{
    return Wait(*this, true, deadline);
}

RawSocket::Wait RawSocket::untilWritable(QDeadlineTimer deadline)
{
    return Wait(*this, false, deadline);
}

RawSocket::Wait::~Wait()
{
    delete m_timer;
}

void RawSocket::Wait::await_suspend(std::coroutine_handle<> waiter)
{
    m_waiter = waiter;
    m_owner = std::exchange(m_socket.m_events, this);
    m_read ? m_socket.setReadEvents(true) : m_socket.setWriteEvents(true);
    if (m_deadline.isForever())
        return;
    m_timer = new QTimer;
    m_timer->setSingleShot(true);
    // The waiter resumes on the next turn, outside the timer's signal: it may free this wait, and
    // the timer with it. An event of the socket that comes first resumes it instead; the timer's
    // call then goes with the timer.
    QObject::connect(m_timer, &QTimer::timeout, [this] {
        m_timedOut = true;
        QMetaObject::invokeMethod(m_timer, [this] { ready(); }, Qt::QueuedConnection);
    });
    m_timer->start(std::chrono::milliseconds(std::max<qint64>(0, m_deadline.remainingTime())));
}

void RawSocket::Wait::await_resume()
{
    m_socket.setReadEvents(false);
    m_socket.setWriteEvents(false);
#ifndef __linux__
    // An idle socket needs no write notifier (see untilWritable()).
    m_socket.m_writeNotifier.reset();
#endif
    m_socket.m_events = m_owner;
    if (m_timedOut)
        throw TimeoutError();
}

// The other kind of event still belongs to the owner.
void RawSocket::Wait::readable()
{
    if (m_read)
        ready();
    else if (m_owner)
        m_owner->readable();
}

void RawSocket::Wait::writable()
{
    if (!m_read)
        ready();
    else if (m_owner)
        m_owner->writable();
}

// The coroutine may finish and free this object before resume() returns.
void RawSocket::Wait::ready()
{
    m_waiter.resume();
}

qint64 RawSocket::read(char *data, qint64 size)
{
    if (m_fd < 0)
        return EndOfStream;
    return readResult(uninterrupted([&] { return ::recv(m_fd, data, size_t(size), 0); }));
}

qint64 RawSocket::write(const char *data, qint64 size)
{
    if (m_fd < 0)
        return closedForWriting();
    return writeResult(uninterrupted([&] { return ::send(m_fd, data, size_t(size), kSendFlags); }));
}

qint64 RawSocket::readInto(int pipeWriteEnd, qint64 size)
{
#ifdef __linux__
    if (m_fd < 0)
        return EndOfStream;
    return readResult(
        uninterrupted([&] { return ::splice(m_fd, nullptr, pipeWriteEnd, nullptr, size_t(size), kSpliceFlags); }));
#else
    Q_UNUSED(pipeWriteEnd);
    Q_UNUSED(size);
    errno = ENOSYS;
    return fail();
#endif
}

qint64 RawSocket::writeFrom(int pipeReadEnd, qint64 size)
{
#ifdef __linux__
    if (m_fd < 0)
        return closedForWriting();
    SigpipeHeld held;
    const ssize_t n =
        uninterrupted([&] { return ::splice(pipeReadEnd, nullptr, m_fd, nullptr, size_t(size), kSpliceFlags); });
    if (n < 0 && errno == EPIPE)
        held.raised();
    return writeResult(n);
#else
    Q_UNUSED(pipeReadEnd);
    Q_UNUSED(size);
    errno = ENOSYS;
    return fail();
#endif
}

// A transfer that would block is the edge the poller waits for next (see EventPoller).
qint64 RawSocket::readResult(ssize_t n)
{
    if (n > 0)
        return n;
    if (n == 0)
        return EndOfStream;
    if (!wouldBlock())
        return fail();
#ifdef __linux__
    readable = false;
#endif
    return 0;
}

qint64 RawSocket::writeResult(ssize_t n)
{
    if (n >= 0)
        return n;
    if (!wouldBlock())
        return fail();
#ifdef __linux__
    writable = false;
#endif
    return 0;
}

qint64 RawSocket::closedForWriting()
{
    m_error = QStringLiteral("Socket has been closed");
    return Failed;
}

qint64 RawSocket::fail()
{
    m_error = systemError(errno);
    return Failed;
}

void RawSocket::shutdownWrite()
{
    setWriteEvents(false);
    if (m_fd >= 0)
        ::shutdown(m_fd, SHUT_WR);
}

void RawSocket::close()
{
    if (m_fd < 0)
        return;
    unwatch();
    ::close(m_fd);
    m_fd = -1;
}

QHostAddress RawSocket::localAddress() const
{
    sockaddr_storage storage;
    socklen_t size = sizeof storage;
    if (m_fd < 0 || ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&storage), &size) < 0)
        return {};
    return QHostAddress(reinterpret_cast<sockaddr *>(&storage));
}

void RawSocket::setNoDelay(bool on)
{
    int value = on ? 1 : 0;
    if (m_fd >= 0)
        ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &value, sizeof value);
}

} // namespace ravo::proxy
