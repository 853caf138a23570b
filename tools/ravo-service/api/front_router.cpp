/*
 * Sends each request to the RPC methods, the DNS table or the pictures by its path, after asking
 * the fault injector whether to disturb it. A drop or an error status replaces the routed answer,
 * so no RPC handler runs then; a fault with only a delay still routes normally once the delay is
 * over.
 */
#include "api/front_router.h"

#include "api/fault_injector.h"
#include "api/rpc_router.h"
#include "dns/doh_table.h"
#include "state/time_text.h"
#include "web/static_assets.h"

#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcAccess, "ravo.service.access")

namespace ravo::service {
namespace {

HttpResponse notFound(const QByteArray &path)
{
    return HttpResponse::json(404, QJsonObject{{"error", QJsonObject{{"code", -404},
                                                                     {"message", QStringLiteral("接口不存在: %1")
                                                                                     .arg(QString::fromUtf8(path))}}}});
}

} // namespace

FrontRouter::FrontRouter(RpcRouter &rpc, DohTable &dns, StaticAssets &assets, FaultInjector &faults,
                         std::function<void()> afterCall, QObject *parent)
    : QObject(parent), _rpc(rpc), _dns(dns), _assets(assets), _faults(faults), _afterCall(std::move(afterCall))
{
}

void FrontRouter::handle(const HttpRequest &request, Responder respond)
{
    // Taken once and before any delay, so a limited fault is used up in order of arrival, not of
    // answering.
    const std::optional<Fault> fault = _faults.take(request.path);
    // Request, responder and fault are captured by value because the timer may run this after
    // handle() has returned.
    auto answer = [this, request, respond, fault] {
        HttpResponse response;
        if (fault && fault->drop)
            response = HttpResponse::dropped();
        else if (fault && fault->status)
            response = fault->response();
        else
            response = route(request);
        // HEAD goes through the same routing as GET; the status stays and only the body is
        // removed.
        if (request.method == "HEAD")
            response.body.clear();
        // The query is left out on purpose: it carries the session token.
        qCInfo(lcAccess).noquote() << request.protocol << request.method << request.path << "->"
                                   << (response.dropConnection ? QStringLiteral("dropped") : QString::number(response.status));
        respond(response);
    };
    // With `this` as context the timer is cancelled if the router is destroyed first, and
    // `respond` is then not called.
    if (fault && fault->delayMs > 0)
        QTimer::singleShot(fault->delayMs, this, answer);
    else
        answer();
}

HttpResponse FrontRouter::route(const HttpRequest &request)
{
    const QByteArray &path = request.path;
    // Must come before the "/api/" prefix test, which would pass "status" on as an RPC method
    // name.
    if (path == "/api/status") {
        if (request.method != "GET" && request.method != "HEAD")
            return HttpResponse::json(405, QJsonObject{{"error", QJsonObject{{"code", -405}, {"message", "GET only"}}}});
        return HttpResponse::json(200, QJsonObject{{"status", "ok"}, {"time", isoUtc(now())}});
    }
    if (path.startsWith("/api/")) {
        // mid(5) removes "/api/", leaving a key such as "v1/users/info". The callback after it
        // also runs for refused calls and must not be empty, since calling an empty std::function
        // throws.
        HttpResponse response = _rpc.handle(request, path.mid(5));
        _afterCall();
        return response;
    }
    if (path == "/dns-query" || path == "/resolve")
        return _dns.answer(request);
    if (path.startsWith("/assets/"))
        return _assets.serve(path);
    return notFound(path);
}

} // namespace ravo::service
