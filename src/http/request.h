#pragma once
// A request as the adapter sends it (after the client's defaults and the interceptors
// were applied) and the response it produced.
#include "http/headers.h"
#include "http/options.h"

#include <QJsonValue>
#include <QUrl>

namespace ravo::http {

class BodyStream;

struct Request {
    QByteArray method = "GET";
    QUrl url;     // absolute: base URL, path and query
    QString path; // the path the caller gave, before the base URL was put in front
    Headers headers;
    QByteArray data;
    Timeout connectTimeout;
    Timeout sendTimeout;
    Timeout receiveTimeout;
    ResponseType responseType = ResponseType::Json;
    qint64 maxReplyBytes = defaultMaxReplyBytes; // bodies read into memory (not Stream)
    QVariantMap extra;
    std::shared_ptr<CancelToken> cancelToken;
    ProgressCallback onSendProgress;
    ProgressCallback onReceiveProgress;
};

struct Response {
    Request request;
    int statusCode = 0;
    QString statusMessage;
    Headers headers;
    QByteArray data;                    // the body (not for ResponseType::Stream)
    QJsonValue json;                    // ResponseType::Json: the parsed body; undefined if it is no JSON
    std::shared_ptr<BodyStream> stream; // ResponseType::Stream: the body as it arrives
    QVariantMap extra;                  // for interceptors to pass notes along
};

// URL-encodes form fields (application/x-www-form-urlencoded).
QByteArray formData(const QList<std::pair<QString, QString>> &fields);

} // namespace ravo::http
