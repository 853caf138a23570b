#pragma once

#include "api/rpc_call.h"
#include "net/http_message.h"

#include <QHash>
#include <functional>

namespace ravo::service {

using RpcHandler = std::function<QJsonValue(RpcCall &)>;

// Whether a method needs a live session before its handler runs. Methods that need one
// only for some parameters (send_code type 0) are `Open` and ask for the user themselves.
enum class Access { Session, Open };

// The method table and the JSON-RPC framing: POST /api/<version>/<module>/<method>,
// form body, identity in the query, {"result": ...} or {"error": {code, message}}.
class RpcRouter
{
public:
    explicit RpcRouter(ServiceContext &context) : _context(context) {}

    void add(const QString &version, const QString &module, const QString &method, Access access,
             RpcHandler handler);
    bool has(const QString &version, const QString &module, const QString &method) const;
    QStringList methods() const;

    // `path` is the part after "/api/".
    HttpResponse handle(const HttpRequest &request, const QByteArray &path);

private:
    struct Entry
    {
        Access access;
        RpcHandler handler;
    };

    static HttpResponse error(int code, const QString &message);

    ServiceContext &_context;
    QHash<QString, Entry> _methods;
};

} // namespace ravo::service
