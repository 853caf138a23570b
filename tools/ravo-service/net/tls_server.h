#pragma once

#include <QSslConfiguration>
#include <QTcpServer>

namespace ravo::service {

class RequestHandler;

// HTTPS listener: TLS handshake with ALPN, then HTTP/2 (nghttp2) for clients that chose
// "h2" and HTTP/1.1 for the rest. The certificate can be swapped at run time; only new
// connections see the new one.
class TlsServer : public QTcpServer
{
    Q_OBJECT
public:
    TlsServer(RequestHandler *handler, QObject *parent = nullptr);

    void setCertificate(const QSslCertificate &certificate, const QSslKey &key);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    RequestHandler *_handler;
    QSslConfiguration _configuration;
};

} // namespace ravo::service
