#pragma once

#include <QTcpServer>

namespace ravo::service {

class RequestHandler;

// Plain HTTP/1.1 listener on loopback (the admin and payment-page port).
class PlainHttpServer : public QTcpServer
{
    Q_OBJECT
public:
    PlainHttpServer(RequestHandler *handler, QObject *parent = nullptr);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    RequestHandler *_handler;
};

} // namespace ravo::service
