#include "proxy/server/proxy_server.h"

#include "proxy/server/kernel_pipe.h"
#include "proxy/server/listener_threads.h"
#include "proxy/server/proxy_handler.h"

#include "proxy/log.h"

#include <QThread>
#include <QTimer>

#include <cerrno>

namespace ravo::proxy {

namespace {

// What a connection needs from its server; copied to the thread that accepts.
struct Upstream
{
    std::shared_ptr<const ConnectionSettings> settings;
    std::shared_ptr<std::atomic<int>> open;
};

// Serves one accepted client on the calling thread.
void serve(const Upstream &upstream, int fd)
{
    auto *handler = new ProxyHandler(std::make_unique<StreamSocket>(std::make_unique<RawSocket>(fd, RawSocket::Prepared{})),
                                     upstream.settings);
    upstream.open->fetch_add(1, std::memory_order_relaxed);
    QObject::connect(handler, &QObject::destroyed, [open = upstream.open] {
        open->fetch_sub(1, std::memory_order_relaxed);
    });
    handler->start();
}

// Connections taken per readiness event before other sockets of the loop get their turn.
constexpr int kAcceptsPerEvent = 64;
// Out of descriptors, new connections wait in the backlog this long before the next try,
// rather than the loop spinning on them.
constexpr std::chrono::milliseconds kAcceptRetry(100);

// Takes connections off the listening socket, already non-blocking and close-on-exec, and
// hands each descriptor to the next listener thread as it is.
class Acceptor final : public QObject, private RawSocket::Events
{
public:
    explicit Acceptor(Upstream upstream) : m_upstream(std::move(upstream)) {}

    // On the accepting thread, whose loop then watches the socket.
    void listen(int fd)
    {
        m_socket = std::make_unique<RawSocket>(fd, RawSocket::Prepared{});
        m_socket->setEvents(this);
        m_socket->setReadEvents(true);
    }

private:
    void readable() override
    {
        for (int i = 0; i < kAcceptsPerEvent; ++i) {
            const int fd = m_socket->accept();
            if (fd >= 0) {
                handOut(fd);
            } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
                return;
            } else if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                qCWarning(lcProxy).noquote() << "proxy server cannot accept:" << qt_error_string(errno);
                m_socket->setReadEvents(false);
                QTimer::singleShot(kAcceptRetry, this, [this] { m_socket->setReadEvents(true); });
                return;
            }
            // Anything else concerns one connection only (its client gave up before it was taken).
        }
    }
    void writable() override {}

    void handOut(int fd)
    {
        QObject *loop = ListenerThreads::next();
        if (loop->thread() == thread())
            serve(m_upstream, fd);
        else
            QMetaObject::invokeMethod(loop, [upstream = m_upstream, fd] { serve(upstream, fd); });
    }

    Upstream m_upstream;
    std::unique_ptr<RawSocket> m_socket;
};

// Browsers open dozens of connections at once; the default backlog of 50 would make some of
// them wait for a SYN retry.
constexpr int kListenBacklog = 1024;

} // namespace

ProxyServer::ProxyServer(quint16 port, quint16 upstreamPort, QHostAddress upstreamAddress)
    : m_port(port), m_upstreamAddress(std::move(upstreamAddress)), m_upstreamPort(upstreamPort),
      m_zeroCopy(kernelPipesAvailable())
{
}

ProxyServer::~ProxyServer()
{
    if (m_server)
        QMetaObject::invokeMethod(ListenerThreads::acceptor(), [server = m_server] { delete server; });
}

QCoro::Task<> ProxyServer::start()
{
    if (m_server)
        co_return;
    // Bound here, so that the caller learns at once whether the port was free; the listener
    // thread takes the socket over, and connections wait in the backlog until it has.
    const RawSocket::Listening listening = RawSocket::listenOn(QHostAddress::LocalHost, m_port, kListenBacklog);
    auto settings = std::make_shared<const ConnectionSettings>(
        ConnectionSettings{m_upstreamAddress, m_upstreamPort, m_zeroCopy, m_timeouts, m_traffic});
    auto *server = new Acceptor({std::move(settings), m_open});
    server->moveToThread(ListenerThreads::acceptor()->thread());
    QMetaObject::invokeMethod(server, [server, fd = listening.fd] { server->listen(fd); });
    m_server = server;
    m_boundPort = listening.port;
}

QCoro::Task<> ProxyServer::stop()
{
    // Forgotten at once: from here on this server is not listening, whatever closing takes.
    QObject *server = std::exchange(m_server, nullptr);
    if (!server)
        co_return;
    // A named function: GCC 12 frees what a lambda captured too early when the lambda is made
    // inside the co_await expression.
    std::function<void()> close = [server] { delete server; };
    co_await ListenerThreads::runOn(ListenerThreads::acceptor(), std::move(close));
}

} // namespace ravo::proxy
