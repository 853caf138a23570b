#include "proxy/server/proxy_server.h"

#include "proxy/server/kernel_pipe.h"
#include "proxy/server/proxy_handler.h"

#include <QTcpServer>

#include <functional>

namespace ravo::proxy {

namespace {

// Hands each accepted descriptor over as it is: the connections are served by RawSocket, not
// by QTcpSocket.
class DescriptorServer final : public QTcpServer
{
public:
    explicit DescriptorServer(std::function<void(qintptr)> onAccepted)
        : m_onAccepted(std::move(onAccepted))
    {
    }

protected:
    void incomingConnection(qintptr fd) override { m_onAccepted(fd); }

private:
    std::function<void(qintptr)> m_onAccepted;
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

ProxyServer::~ProxyServer() = default;

QCoro::Task<> ProxyServer::start()
{
    if (m_server)
        co_return;
    auto server = std::make_unique<DescriptorServer>([this](qintptr fd) { accept(fd); });
    server->setListenBacklogSize(kListenBacklog);
    if (!server->listen(QHostAddress::LocalHost, m_port))
        throw SocketError(server->errorString().toStdString());
    m_server = std::move(server);
}

QCoro::Task<> ProxyServer::stop()
{
    // The reference goes even if closing fails.
    auto server = std::move(m_server);
    if (server)
        server->close();
    co_return;
}

bool ProxyServer::isListening() const
{
    return m_server && m_server->isListening();
}

quint16 ProxyServer::port() const
{
    return isListening() ? m_server->serverPort() : m_port;
}

void ProxyServer::accept(qintptr fd)
{
    auto *handler = new ProxyHandler(std::make_unique<StreamSocket>(std::make_unique<RawSocket>(int(fd))),
                                     m_upstreamAddress, m_upstreamPort, m_zeroCopy, m_traffic);
    ++m_connections;
    connect(handler, &QObject::destroyed, this, [this] { --m_connections; });
    handler->start();
}

} // namespace ravo::proxy
