#include "superio/secure_dio.h"

#include "http/client.h"
#include "http/transport_error.h"
#include "superio/client_connection.h"

namespace ravo::superio {

SecureAdapter::SecureAdapter(std::shared_ptr<SecureConnectionManager> manager) : _manager(std::move(manager)) {}

SecureAdapter::~SecureAdapter() = default;

QCoro::Task<http::ResponseHead> SecureAdapter::fetch(http::Request request)
{
    // The manager must outlive this request even if the client is replaced meanwhile.
    std::shared_ptr<SecureConnectionManager> manager = _manager;
    std::shared_ptr<ClientConnection> connection = co_await manager->getConnection(request);
    std::optional<http::TransportError> failure;
    try {
        co_return co_await connection->send(request);
    } catch (const http::TransportError &error) {
        failure = error;
    }
    // A connection that broke (reset, GOAWAY, lost) must not serve the next request.
    if (failure->kind() == http::TransportError::Kind::Connection || !connection->isOpen())
        manager->removeConnection(connection);
    throw *failure;
}

void SecureAdapter::close()
{
    _manager->close();
}

http::Client &secureDio(http::Client &client, std::optional<QUrl> secureUri, SecureContext context)
{
    auto manager = std::make_shared<SecureConnectionManager>(
        std::move(context), [secureUri](const QUrl &, ConnectionSettings &settings) { settings.secureUri = secureUri; });
    client.setAdapter(std::make_shared<SecureAdapter>(std::move(manager)));
    return client;
}

} // namespace ravo::superio
