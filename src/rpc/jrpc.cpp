#include "rpc/jrpc.h"

#include "http/client.h"
#include "models/jrpc_error.h"
#include "rpc/cache.h"
#include "superio/ravo_dio.h"

#include <QJsonObject>
#include <QLoggingCategory>
#include <QStringList>

Q_LOGGING_CATEGORY(lcRpc, "ravo.rpc")

namespace ravo::rpc {

namespace {

// After the text and integer tests only bool is left of ParamValue; a fourth alternative would
// make std::get throw here.
QString valueText(const ParamValue &value)
{
    if (const auto *text = std::get_if<QString>(&value))
        return *text;
    if (const auto *number = std::get_if<qint64>(&value))
        return QString::number(*number);
    return std::get<bool>(value) ? QStringLiteral("true") : QStringLiteral("false");
}

// Names are compared exactly and with case. A new parameter holding a secret has to be added here,
// or describe writes it to the debug log in clear.
bool isSecret(const QString &name)
{
    return name == u"password" || name == u"new_password";
}

QVariantMap cacheExtra(const JrpcOptions &options)
{
    // Only options that were set get a key: forceRefresh = false is passed on as false, an unset
    // one is absent. maxAge goes as milliseconds, so 60 s becomes 60000.
    QVariantMap extra;
    if (options.noCache)
        extra.insert(cache_extra::noCache, *options.noCache);
    if (options.maxAge)
        extra.insert(cache_extra::maxAge, qint64(options.maxAge->count()));
    if (options.forceRefresh)
        extra.insert(cache_extra::forceRefresh, *options.forceRefresh);
    return extra;
}

QString describeExtra(const QVariantMap &extra)
{
    if (extra.isEmpty())
        return QStringLiteral("null");
    QStringList parts;
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        parts << it.key() + QStringLiteral(": ") + it.value().toString();
    return u'{' + parts.join(QStringLiteral(", ")) + u'}';
}

// The service's own refusal in the body of an error reply, when it is well-formed.
std::optional<JrpcError> serviceError(const http::Response &reply)
{
    const QJsonValue error = reply.json.toObject().value(QStringLiteral("error"));
    if (!error.isObject())
        return std::nullopt;
    const QJsonValue code = error[QStringLiteral("code")];
    const QJsonValue message = error[QStringLiteral("message")];
    // toInteger gives 0 for a fractional number, so 1.5 fails the comparison while 403 passes. A
    // missing message is accepted, one of another type is not.
    const bool integral = code.isDouble() && code.toDouble() == double(code.toInteger());
    if (!integral || !(message.isString() || message.isNull() || message.isUndefined()))
        return std::nullopt;
    return JrpcError(code.toInteger(), message.isString() ? std::optional(message.toString()) : std::nullopt);
}

// Turns an HTTP failure into the caller's error: failures without a reply pass unchanged.
[[noreturn]] void rethrow(const http::TransportError &failure)
{
    if (failure.kind() != http::TransportError::Kind::BadResponse || !failure.response())
        throw failure;
    const http::Response &reply = *failure.response();
    if (auto error = serviceError(reply)) {
        qCWarning(lcRpc).noquote() << "[JRPC] call error. reason=" + error->message().value_or(QStringLiteral("null"));
        throw *error;
    }
    // Without a well-formed refusal the negated status becomes the code: 503 gives -503, and a
    // status of 0 or less gives -500.
    throw JrpcError(reply.statusCode > 0 ? -qint64(reply.statusCode) : -500);
}

QJsonValue resultOf(const http::Response &reply)
{
    if (!reply.json.isObject())
        throw JrpcError(JrpcError::kMalformedReply, QStringLiteral("invalid reply: the body is not a JSON object"));
    const QJsonValue result = reply.json.toObject().value(QStringLiteral("result"));
    // A missing `result` becomes null, so one isNull test in the mappers covers both cases.
    return result.isUndefined() ? QJsonValue() : result;
}

} // namespace

QString Jrpc::describe(const std::optional<Params> &params)
{
    if (!params)
        return QStringLiteral("null");
    QStringList parts;
    for (const auto &[name, value] : *params)
        parts << name + QStringLiteral(": ") + (isSecret(name) ? QStringLiteral("***") : valueText(value));
    return u'{' + parts.join(QStringLiteral(", ")) + u'}';
}

QByteArray Jrpc::formBody(const Params &params)
{
    QList<std::pair<QString, QString>> fields;
    fields.reserve(params.size());
    for (const auto &[name, value] : params)
        fields.append({name, valueText(value)});
    return http::formData(fields);
}

QCoro::Task<QJsonValue> Jrpc::call(RavoDio &dio, QString module, QString method, QueryParams query,
                                   JrpcOptions options)
{
    const QString path = QStringLiteral("/api/%1/%2/%3").arg(options.ver.value_or(QStringLiteral("v1")), module, method);
    const std::shared_ptr<http::Client> client = dio.get();
    if (!client)
        throw std::logic_error("JSON-RPC call before RavoDio::init");

    http::RequestOptions request;
    request.queryParameters = std::move(query);
    request.extra = cacheExtra(options);
    request.cancelToken = options.cancelToken;
    request.sendTimeout = options.sendTimeout;
    request.receiveTimeout = options.recvTimeout;
    request.responseType = http::ResponseType::Json;
    QByteArray body;
    if (options.params) {
        body = formBody(*options.params);
        request.contentType = QStringLiteral("application/x-www-form-urlencoded");
    }
    qCDebug(lcRpc).noquote() << "[JRPC] call " + path + ". params=" + describe(options.params)
                                    + " extra=" + describeExtra(request.extra);

    std::optional<http::Response> reply;
    try {
        reply = co_await client->post(path, std::move(body), std::move(request));
    } catch (const http::TransportError &failure) {
        rethrow(failure);
    }
    co_return resultOf(*reply);
}

} // namespace ravo::rpc
