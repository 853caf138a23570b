#pragma once
// The JSON-RPC-style call: POST /api/<ver>/<module>/<method> with the parameters as a
// form body and the caller's identity as query parameters. The answer's `result` is the
// value of the call; the service's refusals become JrpcError, and failures without any
// reply stay the HTTP client's TransportError.
#include "http/options.h"

#include <QCoro/QCoroTask>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <variant>

namespace ravo {
class RavoDio;
namespace http {
class CancelToken;
}
} // namespace ravo

namespace ravo::rpc {

using ParamValue = std::variant<QString, qint64, bool>;
// Form fields in the order they are sent.
using Params = QList<std::pair<QString, ParamValue>>;
using QueryParams = QList<std::pair<QString, QString>>;

struct JrpcOptions {
    // none: no body and no content type; an empty list: an empty form body
    std::optional<Params> params;
    // API version; none: the module's, then "v1"
    std::optional<QString> ver;
    std::optional<bool> noCache;
    std::optional<std::chrono::milliseconds> maxAge;
    std::optional<bool> forceRefresh;
    std::shared_ptr<http::CancelToken> cancelToken;
    http::Timeout sendTimeout;
    http::Timeout recvTimeout;
};

class Jrpc {
public:
    // Sends through the current client of `dio`, looked up for every call (before the
    // call's first wait) because the transport replaces it whenever it moves to another
    // base URL. Completes with the answer's `result` (null when it has none).
    static QCoro::Task<QJsonValue> call(RavoDio &dio, QString module, QString method, QueryParams query,
                                        JrpcOptions options);

    // "name=value, ..." with passwords masked, for log lines.
    static QString describe(const std::optional<Params> &params);
    // The form body: bools as "true"/"false", integers in decimal.
    static QByteArray formBody(const Params &params);
};

} // namespace ravo::rpc
