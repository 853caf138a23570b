/*
 * Accepts TCP connections, runs the TLS handshake with a time limit, and then hands the socket to
 * the session class that fits the negotiated protocol. Until the handshake is done the socket
 * cleans up after itself; from then on the session owns it.
 */
#include "net/tls_server.h"

#include "net/http1_session.h"
#include "net/http2_session.h"

#include <QLoggingCategory>
#include <QSslSocket>
#include <QTimer>

Q_LOGGING_CATEGORY(lcTls, "ravo.service.tls")

namespace ravo::service {
namespace {
constexpr int kHandshakeTimeoutMs = 10000;
}

TlsServer::TlsServer(RequestHandler *handler, QObject *parent)
    : QTcpServer(parent), _handler(handler), _configuration(QSslConfiguration::defaultConfiguration())
{
    _configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    _configuration.setAllowedNextProtocols({QSslConfiguration::ALPNProtocolHTTP2, "http/1.1"});
}

void TlsServer::setCertificate(const QSslCertificate &certificate, const QSslKey &key)
{
    _configuration.setLocalCertificate(certificate);
    _configuration.setPrivateKey(key);
}

void TlsServer::incomingConnection(qintptr descriptor)
{
    auto *socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    socket->setSslConfiguration(_configuration);

    // A peer that never finishes the handshake must not hold the connection forever.
    auto *timer = new QTimer(socket);
    timer->setSingleShot(true);
    // abort() emits disconnected, which deletes the socket and with it this timer.
    connect(timer, &QTimer::timeout, socket, &QSslSocket::abort);
    timer->start(kHandshakeTimeoutMs);

    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QSslSocket::sslErrors, socket, [socket](const QList<QSslError> &errors) {
        qCDebug(lcTls) << "handshake errors" << errors;
        socket->abort();
    });
    connect(socket, &QSslSocket::encrypted, this, [this, socket, timer] {
        timer->deleteLater();
        // The session becomes the socket's parent and deletes it, so the socket's own cleanup is
        // switched off first.
        disconnect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        // Empty when the client offered no ALPN, which leads to HTTP/1.1.
        const QByteArray protocol = socket->sslConfiguration().nextNegotiatedProtocol();
        if (protocol == QSslConfiguration::ALPNProtocolHTTP2)
            new Http2Session(socket, _handler, this);
        else
            new Http1Session(socket, _handler, "http/1.1", this);
    });
    socket->startServerEncryption();
}

} // namespace ravo::service
