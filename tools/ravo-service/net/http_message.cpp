/*
 * Header lookup for requests and small factories for the responses that handlers give back.
 */
#include "net/http_message.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace ravo::service {

QByteArray HttpRequest::header(const QByteArray &lowerName) const
{
    for (const auto &[name, value] : headers) {
        // The comparison is exact, so pass lower case; the first of several equal names wins, and
        // a missing header looks like an empty one.
        if (name == lowerName)
            return value;
    }
    return {};
}

HttpResponse HttpResponse::json(int status, const QJsonValue &value)
{
    QByteArray body;
    if (value.isObject())
        body = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    else if (value.isArray())
        body = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    else
        body = "null";
    return text(status, body, "application/json; charset=utf-8");
}

HttpResponse HttpResponse::text(int status, const QByteArray &body, const QByteArray &contentType)
{
    HttpResponse response;
    response.status = status;
    response.headers.append({"content-type", contentType});
    response.body = body;
    return response;
}

HttpResponse HttpResponse::dropped()
{
    HttpResponse response;
    response.dropConnection = true;
    return response;
}

} // namespace ravo::service
