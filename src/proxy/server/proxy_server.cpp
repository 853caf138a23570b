#include "proxy/server/proxy_server.h"

#include "proxy/server/kernel_pipe.h"
#include "proxy/server/listener_threads.h"
#include "proxy/server/proxy_handler.h"

#include "proxy/log.h"

#include <QTcpServer>
#include <QThread>

#include <unistd.h>

namespace ravo::proxy {

namespace {

// What a connection needs from its server; copied to the thread that accepts.
struct Upstream
{
    std::shared_ptr<const ConnectionSettings> settings;
    std::shared_ptr<std::atomic<int>> open;
};

// Serves one accepted client on the calling thread.
void serve(const Upstream &upstream, qintptr fd)
{
    auto *handler = new ProxyHandler(std::make_unique<StreamSocket>(std::make_unique<RawSocket>(int(fd))),
                                     upstream.settings);
    upstream.open->fetch_add(1, std::memory_order_relaxed);
    QObject::connect(handler, &QObject::destroyed, [open = upstream.open] {
        open->fetch_sub(1, std::memory_order_relaxed);
    });
    handler->start();
}

// Hands each accepted descriptor to the next listener thread as it is: the connections are served
// by RawSocket, not by QTcpSocket.
class DescriptorServer final : public QTcpServer
{
public:
    explicit DescriptorServer(Upstream upstream) : m_upstream(std::move(upstream)) {}

protected:
    void incomingConnection(qintptr fd) override
    {
        QObject *loop = ListenerThreads::next();
        if (loop->thread() == thread())
            serve(m_upstream, fd);
        else
            QMetaObject::invokeMethod(loop, [upstream = m_upstream, fd] { serve(upstream, fd); });
    }

private:
    Upstream m_upstream;
};

// Browsers open dozens of connections at once; the default backlog of 50 would make some of
// them wait for a SYN retry.
constexpr int kListenBacklog = 1024;

void closeServer(QTcpServer *server)
{
    server->close();
    delete server;
}

} // namespace

ProxyServer::ProxyServer(quint16 port, quint16 upstreamPort, QHostAddress upstreamAddress)
    : m_port(port), m_upstreamAddress(std::move(upstreamAddress)), m_upstreamPort(upstreamPort),
      m_zeroCopy(kernelPipesAvailable())
{
}

ProxyServer::~ProxyServer()
{
    if (m_server)
        QMetaObject::invokeMethod(ListenerThreads::acceptor(), [server = m_server] { closeServer(server); });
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
    auto *server = new DescriptorServer({std::move(settings), m_open});
    QObject *acceptor = ListenerThreads::acceptor();
    server->moveToThread(acceptor->thread());
    QMetaObject::invokeMethod(server, [server, fd = listening.fd] {
        if (!server->setSocketDescriptor(fd)) {
            qCWarning(lcProxy).noquote() << "proxy server cannot accept:" << server->errorString();
            ::close(fd);
        }
    });
    m_server = server;
    m_boundPort = listening.port;
}

QCoro::Task<> ProxyServer::stop()
{
    // Forgotten at once: from here on this server is not listening, whatever closing takes.
    QTcpServer *server = std::exchange(m_server, nullptr);
    if (!server)
        co_return;
    // A named function: GCC 12 frees what a lambda captured too early when the lambda is made
    // inside the co_await expression.
    std::function<void()> close = [server] { closeServer(server); };
    co_await ListenerThreads::runOn(ListenerThreads::acceptor(), std::move(close));
}

} // namespace ravo::proxy
