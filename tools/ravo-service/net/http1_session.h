#pragma once

#include "net/http_message.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

class QTcpSocket;

namespace ravo::service {

// Serves HTTP/1.1 on one connection (TLS without "h2", or the plain admin port).
// Requests are answered strictly in order; a keep-alive connection reads the next
// request only after the previous answer went out.
class Http1Session : public QObject
{
    Q_OBJECT
public:
    Http1Session(QTcpSocket *socket, RequestHandler *handler, QByteArray protocol,
                 QObject *parent = nullptr);

private:
    enum class Parse { NeedMore, Ready, Failed };

    void onReadyRead();
    void processBuffer();
    Parse parseHead();
    void respond(const HttpResponse &response);
    void fail(int status, const QByteArray &message);

    QPointer<QTcpSocket> _socket;
    RequestHandler *_handler;
    QByteArray _protocol;
    QByteArray _buffer;
    HttpRequest _current;
    qsizetype _headLength = -1;
    qsizetype _bodyLength = 0;
    bool _keepAlive = true;
    bool _busy = false;
    quint64 _generation = 0;
    QTimer _idle;
};

} // namespace ravo::service
