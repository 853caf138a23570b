/*
 * Looks up the handler for an API path, runs it and wraps the outcome as a result or an error.
 * handle() checks the cheap conditions first, then decodes query and form, and only then builds
 * the RpcCall. Refusals from the session check or the handler arrive as exceptions and become
 * error replies here.
 */
#include "api/rpc_router.h"

#include <QJsonObject>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRpc, "ravo.service.rpc")

namespace ravo::service {
namespace {

QString key(const QString &version, const QString &module, const QString &method)
{
    // Must have the same form as the path after "/api/", since handle() looks that text up
    // directly.
    return version + '/' + module + '/' + method;
}

} // namespace

void RpcRouter::add(const QString &version, const QString &module, const QString &method, Access access,
                    RpcHandler handler)
{
    // Adding the same version, module and method again replaces the earlier entry.
    _methods.insert(key(version, module, method), Entry{access, std::move(handler)});
}

bool RpcRouter::has(const QString &version, const QString &module, const QString &method) const
{
    return _methods.contains(key(version, module, method));
}

QStringList RpcRouter::methods() const
{
    QStringList names = _methods.keys();
    // QHash has no fixed order, so sorting keeps the list the same from run to run.
    names.sort();
    return names;
}

HttpResponse RpcRouter::error(int code, const QString &message)
{
    // Refusals travel with a non-2xx status: the client reads `error` only from those.
    const int status = (code <= -400 && code >= -599) ? -code : 500;
    // Code -404 travels with status 404; a code outside -599 to -400, such as -32000, gets status
    // 500 but stays unchanged in the body.
    return HttpResponse::json(status, QJsonObject{{"error", QJsonObject{{"code", code}, {"message", message}}}});
}

HttpResponse RpcRouter::handle(const HttpRequest &request, const QByteArray &path)
{
    // The match is exact, so different case or a trailing slash gives -404.
    const auto it = _methods.constFind(QString::fromUtf8(path));
    if (it == _methods.constEnd())
        return error(-404, QStringLiteral("接口不存在: %1").arg(QString::fromUtf8(path)));
    if (request.method != "POST")
        return error(-405, QStringLiteral("請使用 POST 調用接口"));
    if (request.bodyTooLarge)
        return error(-413, QStringLiteral("請求內容過大"));

    const auto query = decodeForm(request.query);
    if (!query)
        return error(-400, QStringLiteral("查詢參數編碼錯誤"));
    const QByteArray contentType = request.header("content-type").toLower();
    // An empty body needs no content type, and comparing only the start lets a suffix such as ";
    // charset=utf-8" through.
    if (!request.body.isEmpty() && !contentType.startsWith("application/x-www-form-urlencoded"))
        return error(-400, QStringLiteral("請求內容須為 application/x-www-form-urlencoded"));
    const auto form = decodeForm(request.body);
    if (!form)
        return error(-400, QStringLiteral("表單參數編碼錯誤"));

    RpcCall call(_context, *query, *form);
    try {
        // Inside the try block because user() throws when there is no live session; the handler is
        // then not reached.
        if (it->access == Access::Session)
            call.user();
        const QJsonValue result = it->handler(call);
        return HttpResponse::json(200, QJsonObject{{"result", result}});
    } catch (const RpcError &refusal) {
        // RpcError does not derive from std::exception, so it needs its own catch clause.
        qCInfo(lcRpc).noquote() << path << "->" << refusal.code;
        return error(refusal.code, refusal.message);
    } catch (const std::exception &failure) {
        // The details go to the log only; the client gets a general message with -500.
        qCWarning(lcRpc).noquote() << path << "failed:" << failure.what();
        return error(-500, QStringLiteral("服務內部錯誤"));
    }
}

} // namespace ravo::service
