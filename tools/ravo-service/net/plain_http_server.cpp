/*
 * Accepts plain TCP connections and gives each to its own Http1Session, which takes over the
 * socket; a descriptor Qt cannot adopt is dropped.
 */
#include "net/plain_http_server.h"

#include "net/http1_session.h"

#include <QTcpSocket>

namespace ravo::service {

PlainHttpServer::PlainHttpServer(RequestHandler *handler, QObject *parent)
    : QTcpServer(parent), _handler(handler)
{
}

void PlainHttpServer::incomingConnection(qintptr descriptor)
{
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    new Http1Session(socket, _handler, "http/1.1", this);
}

} // namespace ravo::service
