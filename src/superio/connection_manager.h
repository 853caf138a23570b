#pragma once
// Pools the transport's connections per "host:port": one connection attempt shared by
// concurrent requests, then HTTP/2 multiplexing on it; a connection idle for
// `idleTimeout` is closed.
//
// Connections are opened by the transport itself: the address comes from the DNS
// cache, TLS runs under the secure URL's host name and accepts the service's
// self-signed certificate only by the SHA-1 fingerprint pinned in that URL's path.
#include "http/deferred.h"
#include "http/request.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QSslCertificate>

#include <chrono>
#include <functional>
#include <memory>

class QAbstractSocket;

namespace ravo::superio {

class ClientConnection;
class DNS;

// What a new connection is opened with.
struct ConnectionSettings {
    std::optional<QUrl> secureUri;
};

// Where the transport looks things up. Tests inject their own resolver and CA set.
struct SecureContext {
    DNS &dns;
    std::optional<QList<QSslCertificate>> caCertificates; // default: the system's
};

class SecureConnectionManager : public std::enable_shared_from_this<SecureConnectionManager> {
public:
    using ClientCreate = std::function<void(const QUrl &uri, ConnectionSettings &settings)>;

    explicit SecureConnectionManager(SecureContext context, ClientCreate onClientCreate = {});
    ~SecureConnectionManager();

    // An idle connection closes after this.
    std::chrono::milliseconds idleTimeout = std::chrono::seconds(1);
    // One that was still opening when the manager closed serves its request and goes soon after.
    std::chrono::milliseconds idleTimeoutAfterClose = std::chrono::milliseconds(50);
    // The idle check never runs sooner than this after the last one.
    std::chrono::milliseconds shortestIdleCheck = std::chrono::milliseconds(100);

    // A connection for the request's host and port. Throws http::TransportError.
    QCoro::Task<std::shared_ptr<ClientConnection>> getConnection(http::Request request);
    // Drops the pooled entry holding `connection` and closes it.
    void removeConnection(const std::shared_ptr<ClientConnection> &connection);
    void close();


    static QString keyOf(const QUrl &uri);

private:
    struct State;

    QCoro::Task<> connectInto(QString key, http::Request request,
                              http::Deferred<std::shared_ptr<ClientConnection>> result);
    QCoro::Task<std::unique_ptr<QAbstractSocket>> createSocket(QUrl uri, http::Request request,
                                                               ConnectionSettings settings, bool fallback);
    void delayClose(const QString &key, State &state, std::chrono::milliseconds duration);
    void dispose(State &state);

    SecureContext _context;
    ClientCreate _onClientCreate;
    QHash<QString, std::shared_ptr<State>> _transports;
    QHash<QString, http::Deferred<std::shared_ptr<ClientConnection>>> _connecting;
    bool _closed = false;
};

} // namespace ravo::superio
