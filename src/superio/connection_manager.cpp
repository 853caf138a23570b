/*
 * Keeps one connection per host and port and shares it among requests. A request takes the pooled
 * connection, joins an attempt already running, or starts one that resolves the host, opens the
 * socket, does the TLS handshake and picks HTTP/2 or HTTP/1.1. Each pooled entry has a timer that
 * retires it when idle. The manager must be owned by a shared_ptr, because attempts and timers
 * take references to it from itself.
 */
#include "superio/connection_manager.h"

#include "http/transport_error.h"
#include "superio/dns.h"
#include "superio/h1_connection.h"
#include "superio/h2_connection.h"
#include "superio/logger.h"
#include "superio/socket_io.h"
#include "util/spawn.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>

namespace ravo::superio {

using http::TransportError;
using Clock = std::chrono::steady_clock;

// A pool entry: the connection with the activity record its idle timer reads. It starts as active,
// so the timer cannot retire it before its first request.
struct SecureConnectionManager::State {
    std::shared_ptr<ClientConnection> transport;
    bool isActive = true;
    Clock::time_point latestIdleTimeStamp = Clock::now();
    QTimer timer;

    // Marks the entry busy on handing it out, which covers the gap until the request is actually
    // sent.
    std::shared_ptr<ClientConnection> activeTransport()
    {
        isActive = true;
        latestIdleTimeStamp = Clock::now();
        return transport;
    }
};

namespace {

int defaultPort(const QUrl &uri)
{
    return uri.scheme() == QLatin1String("http") ? 80 : 443;
}

QString fingerprintOf(const QSslCertificate &certificate)
{
    return QString::fromLatin1(QCryptographicHash::hash(certificate.toDer(), QCryptographicHash::Sha1).toHex());
}

} // namespace

SecureConnectionManager::SecureConnectionManager(SecureContext context, ClientCreate onClientCreate)
    : _context(std::move(context)), _onClientCreate(std::move(onClientCreate))
{
}

// Connections are finished, not terminated, so running requests may still end.
SecureConnectionManager::~SecureConnectionManager()
{
    for (const auto &state : std::as_const(_transports))
        dispose(*state);
}

// An https address on host h without a port gives "h:443", whatever its path.
QString SecureConnectionManager::keyOf(const QUrl &uri)
{
    return uri.host() + QLatin1Char(':') + QString::number(uri.port(defaultPort(uri)));
}

QCoro::Task<std::shared_ptr<ClientConnection>> SecureConnectionManager::getConnection(http::Request request)
{
    if (_closed)
        throw TransportError::connection(QStringLiteral("Can't establish connection after [ConnectionManager] closed!"));
    const QString key = keyOf(request.url);
    if (auto it = _transports.find(key); it != _transports.end() && !(*it)->transport->isOpen()) {
        // Holds the entry past the erase, which could otherwise free it before dispose uses it.
        std::shared_ptr<State> stale = *it;
        _transports.erase(it);
        dispose(*stale);
    }
    if (!_transports.contains(key)) {
        auto pending = _connecting.constFind(key);
        http::Deferred<std::shared_ptr<ClientConnection>> attempt;
        if (pending != _connecting.constEnd()) {
            attempt = *pending;
        } else {
            // Registered before the attempt starts, because the attempt may fail before its first
            // wait and must find its entry to remove.
            _connecting.insert(key, attempt);
            // Owned by no request: one that gives up must not end the attempt the others share.
            spawn(connectInto(key, request, attempt), QStringLiteral("connect"));
        }
        co_await attempt;
    }
    auto it = _transports.find(key);
    if (it == _transports.end()) // closed again before this request got its turn
        throw TransportError::connection(QStringLiteral("The connection closed before the request was sent."));
    co_return (*it)->activeTransport();
}

QCoro::Task<> SecureConnectionManager::connectInto(QString key, http::Request request,
                                                   http::Deferred<std::shared_ptr<ClientConnection>> result)
{
    // Keeps the manager alive until the attempt ends, even if its owner lets go.
    auto self = shared_from_this();
    std::shared_ptr<ClientConnection> connection;
    try {
        ConnectionSettings settings;
        if (_onClientCreate)
            _onClientCreate(request.url, settings);
        std::unique_ptr<QAbstractSocket> socket = co_await createSocket(request.url, request, settings, false);
        auto *ssl = qobject_cast<QSslSocket *>(socket.get());
        // A plain http socket is no QSslSocket, so it gets HTTP/1.1 too.
        if (ssl && ssl->sslConfiguration().nextNegotiatedProtocol() == "h2")
            connection = H2Connection::start(std::move(socket));
        else
            connection = H1Connection::start(std::move(socket));
    } catch (...) {
        // Removed before the waiters wake, so a retry starts a new attempt instead of joining the
        // failed one.
        _connecting.remove(key);
        result.reject(std::current_exception());
        co_return;
    }
    auto state = std::make_shared<State>();
    state->transport = connection;
    State *raw = state.get();
    // A plain pointer avoids a cycle between entry and connection; dispose clears this callback
    // before the entry goes.
    connection->onActiveChanged = [raw](bool active) {
        raw->isActive = active;
        if (!active)
            raw->latestIdleTimeStamp = Clock::now();
    };
    // Pooled before the attempt resolves, because the woken requests look the connection up here.
    _transports.insert(key, state);
    _connecting.remove(key);
    delayClose(key, *state, _closed ? idleTimeoutAfterClose : idleTimeout);
    result.resolve(connection);
}

QCoro::Task<std::unique_ptr<QAbstractSocket>> SecureConnectionManager::createSocket(QUrl uri, http::Request request,
                                                                                    ConnectionSettings settings,
                                                                                    bool fallback)
{
    // A missing, zero or negative timeout is passed on as none.
    const http::Timeout connectTimeout =
        request.connectTimeout && request.connectTimeout->count() > 0 ? request.connectTimeout : std::nullopt;
    const std::optional<QString> resolved = co_await _context.dns.lookupAsync(uri.host());
    const QString address = resolved.value_or(uri.host());
    const quint16 port = quint16(uri.port(defaultPort(uri)));

    if (uri.scheme() == QLatin1String("http")) {
        auto socket = std::make_unique<QTcpSocket>();
        co_await connectSocket(*socket, address, port, connectTimeout);
        co_return socket;
    }

    auto socket = std::make_unique<QSslSocket>();
    co_await connectSocket(*socket, address, port, connectTimeout);

    const std::optional<QUrl> &secureUri = settings.secureUri;
    // The first try uses the secure host's name, the fallback the request's own. The socket
    // connects to the resolved address, so the name for the certificate check has to be set
    // separately.
    const QString serverName = !fallback && secureUri ? secureUri->host() : uri.host();
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // h2 is what we want; offering http/1.1 too keeps servers that strictly match ALPN
    // from refusing the handshake, and we then speak HTTP/1.1 on that connection.
    configuration.setAllowedNextProtocols({QByteArrayLiteral("h2"), QByteArrayLiteral("http/1.1")});
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (_context.caCertificates)
        configuration.setCaCertificates(*_context.caCertificates);
    socket->setSslConfiguration(configuration);
    socket->setPeerVerifyName(serverName);

    // Runs only when normal verification rejected the certificate: then the pin decides.
    bool decided = false;
    QSslSocket *raw = socket.get();
    const auto decision = QObject::connect(raw, &QSslSocket::sslErrors, raw, [&, raw](const QList<QSslError> &) {
        decided = true;
        if (!secureUri)
            return;
        // The pin is the secure URI's path without its slash: "/AB12" is compared as "ab12" with
        // the SHA-1 hex of the server's own certificate. An empty pin accepts nothing, and the
        // handshake then fails.
        const QString pin = secureUri->path().mid(1);
        if (!pin.isEmpty() && fingerprintOf(raw->peerCertificate()) == pin.toLower())
            raw->ignoreSslErrors();
    });
    co_await encryptSocket(*socket, connectTimeout);
    // The handler refers to this coroutine's locals, so it must not outlive the handshake step.
    QObject::disconnect(decision);

    // Reaching this with decided set means the pin matched. The fallback flag also limits the
    // reconnect to one.
    if (decided || fallback || !secureUri)
        co_return socket;
    // A publicly trusted certificate under the secure host: that is not the service's
    // own server, so reach the request's host under its own name instead.
    SuperioLogger::log(QStringLiteral("certificate trusted for %1; reconnecting as %2").arg(serverName, uri.host()));
    socket->abort();
    co_return co_await createSocket(uri, request, settings, true);
}

// Starts the entry's idle check. An active connection is looked at again after idleTimeout; an
// idle one is retired or given the remaining time. After a 15 s run with 10 s idle, the next check
// comes in 5 s.
void SecureConnectionManager::delayClose(const QString &key, State &state, std::chrono::milliseconds duration)
{
    duration = std::max(duration, shortestIdleCheck);
    state.timer.setSingleShot(true);
    State *raw = &state;
    std::weak_ptr<SecureConnectionManager> weak = weak_from_this();
    auto ranFor = std::make_shared<std::chrono::milliseconds>(duration);
    QObject::connect(&state.timer, &QTimer::timeout, [weak, raw, key, ranFor] {
        auto self = weak.lock();
        if (!self)
            return;
        if (raw->isActive) {
            *ranFor = self->idleTimeout;
            raw->timer.start(*ranFor);
            return;
        }
        const auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - raw->latestIdleTimeStamp);
        if (idle >= *ranFor) {
            auto it = self->_transports.find(key);
            // Only this very entry may be removed, not another stored under the same key.
            if (it != self->_transports.end() && it->get() == raw) {
                std::shared_ptr<State> state = *it;
                self->_transports.erase(it);
                self->dispose(*state);
                // This runs inside the state's own timer: let it go on the next turn.
                QMetaObject::invokeMethod(QCoreApplication::instance(), [state] {}, Qt::QueuedConnection);
            }
            return;
        }
        *ranFor = *ranFor - idle;
        raw->timer.start(*ranFor);
    });
    state.timer.start(duration);
}

// Expects an entry already out of the pool. The callback is cleared before finish, since the
// connection may outlive the entry while its last requests run.
void SecureConnectionManager::dispose(State &state)
{
    state.timer.stop();
    state.transport->onActiveChanged = nullptr;
    state.transport->finish();
}

void SecureConnectionManager::removeConnection(const std::shared_ptr<ClientConnection> &connection)
{
    for (auto it = _transports.begin(); it != _transports.end(); ++it) {
        if ((*it)->transport == connection) {
            std::shared_ptr<State> state = *it;
            _transports.erase(it);
            dispose(*state);
            // The erase invalidated the iterator, so the loop must end here.
            return;
        }
    }
}

// Only refuses new requests. Pooled connections stay until their timers or the destructor retire
// them, and an attempt still running is pooled with idleTimeoutAfterClose.
void SecureConnectionManager::close()
{
    _closed = true;
}

} // namespace ravo::superio
