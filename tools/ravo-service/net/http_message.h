#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <functional>

namespace ravo::service {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// One request as both the HTTP/2 and the HTTP/1.1 front ends hand it to the router.
struct HttpRequest
{
    QByteArray method;
    QByteArray path;  // percent-encoded, without the query
    QByteArray query; // raw query string, without '?'
    HeaderList headers; // names in lower case
    QByteArray body;
    QByteArray protocol; // "h2" or "http/1.1"
    bool bodyTooLarge = false;

    QByteArray header(const QByteArray &lowerName) const;
};

struct HttpResponse
{
    int status = 200;
    HeaderList headers;
    QByteArray body;
    bool dropConnection = false; // tear the connection down instead of answering

    static HttpResponse json(int status, const QJsonValue &value);
    static HttpResponse text(int status, const QByteArray &body,
                             const QByteArray &contentType = "text/plain; charset=utf-8");
    static HttpResponse dropped();
};

using Responder = std::function<void(HttpResponse)>;

// Implemented by whatever answers requests (router, admin API). A response may come later.
class RequestHandler
{
public:
    virtual ~RequestHandler() = default;
    virtual void handle(const HttpRequest &request, Responder respond) = 0;
};

constexpr qsizetype kMaxBodyBytes = 1 << 20;
constexpr int kIdleTimeoutMs = 60000; // a connection with nothing in flight is closed after this
constexpr qsizetype kMaxHeaderBytes = 32 * 1024;

} // namespace ravo::service
