#pragma once
// Options of the HTTP client: the defaults a client carries (`Options`) and the
// per-request overrides (`RequestOptions`). An unset timeout means "no limit".
#include "http/headers.h"

#include <QString>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace ravo::http {

class CancelToken;

using Timeout = std::optional<std::chrono::milliseconds>;

// How the body of a successful response is delivered.
enum class ResponseType {
    Bytes,  // Response::data holds the body
    Json,   // Response::data holds the body and Response::json its parsed value
    Stream, // Response::stream delivers the body as it arrives
};

// Replies held in memory are refused beyond this (a few MiB: the largest RPC answer is a
// fraction of it); downloads to a file stream and have no limit.
inline constexpr qint64 defaultMaxReplyBytes = 4 * 1024 * 1024;

// Called with the bytes done so far and the total, or -1 when the total is unknown.
using ProgressCallback = std::function<void(qint64 done, qint64 total)>;

struct Options {
    QString baseUrl;
    Timeout connectTimeout;
    Timeout sendTimeout;    // for writing the request body
    Timeout receiveTimeout; // longest wait for the response head and between body chunks
    std::optional<QString> contentType;
    ResponseType responseType = ResponseType::Json;
    Headers headers;
    QVariantMap extra; // visible to interceptors through Request::extra
    qint64 maxReplyBytes = defaultMaxReplyBytes; // for bodies read into memory
};

struct RequestOptions {
    QByteArray method; // empty: the method of the call (GET for get(), POST for post())
    QList<std::pair<QString, QString>> queryParameters;
    Headers headers;    // replace the client's fields of the same name
    QByteArray data;    // request body
    Timeout connectTimeout;
    Timeout sendTimeout;
    Timeout receiveTimeout;
    std::optional<QString> contentType;
    std::optional<ResponseType> responseType;
    QVariantMap extra; // merged over the client's extra
    std::shared_ptr<CancelToken> cancelToken;
    ProgressCallback onSendProgress;
    ProgressCallback onReceiveProgress;
};

} // namespace ravo::http
