#pragma once

#include "net/http_message.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <map>

struct nghttp2_session;
class QTcpSocket;

namespace ravo::service {

// Serves one TLS connection that negotiated "h2", using nghttp2's server session.
// Requests are handed to the handler when their stream ends; answers may come later
// and in any order (that is what lets many streams share the connection).
class Http2Session : public QObject
{
    Q_OBJECT
public:
    Http2Session(QTcpSocket *socket, RequestHandler *handler, QObject *parent = nullptr);
    ~Http2Session() override;

    // nghttp2 callbacks (static trampolines live in the .cpp)
    void beginStream(int32_t streamId);
    void addHeader(int32_t streamId, QByteArray name, QByteArray value);
    void addData(int32_t streamId, const uint8_t *data, size_t length);
    void endStream(int32_t streamId);
    void closeStream(int32_t streamId);
    qsizetype readBody(int32_t streamId, uint8_t *buffer, size_t length, uint32_t *flags);

private:
    struct Stream
    {
        HttpRequest request;
        QByteArray responseBody;
        qsizetype sent = 0;
    };

    void onReadyRead();
    void respond(int32_t streamId, const HttpResponse &response);
    void flush();
    void shutdown();

    QPointer<QTcpSocket> _socket;
    RequestHandler *_handler;
    nghttp2_session *_session = nullptr;
    std::map<int32_t, Stream> _streams;
    bool _inReceive = false;
    QTimer _idle;
};

} // namespace ravo::service
