#include "admin/admin_api.h"

#include "api/fault_injector.h"
#include "api/form_codec.h"
#include "dns/doh_table.h"
#include "nodes/node_fleet.h"
#include "state/accounts.h"
#include "state/time_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAdmin, "ravo.service.admin")

namespace ravo::service {
namespace {

// Checked before the download body is built, because that body is held in memory as a whole.
constexpr qint64 kMaxDownloadBytes = 256LL * 1024 * 1024;

// A body passed in replaces the default one, so answers that carry data have no "ok" member unless
// they add it.
HttpResponse ok(const QJsonObject &body = {{"ok", true}})
{
    return HttpResponse::json(200, body);
}

HttpResponse problem(int status, const QString &why)
{
    return HttpResponse::json(status, QJsonObject{{"error", why}});
}

// Gives the first value under that name. A missing name and a query that cannot be decoded both
// give an empty string, so callers treat empty as not given.
QString queryValue(const HttpRequest &request, const QString &name)
{
    // value_or() returns the fields by value, and the loop keeps that result alive while key and
    // value refer into it.
    for (const auto &[key, value] : decodeForm(request.query).value_or(FormFields()))
        if (key == name)
            return value;
    return {};
}

QByteArray htmlEscape(const QString &text)
{
    return text.toHtmlEscaped().toUtf8();
}

// The title is escaped here but the body is inserted as it is, so callers must escape each value
// they put into it.
HttpResponse html(int status, const QString &title, const QByteArray &body)
{
    return HttpResponse::text(status,
                              "<!doctype html><html lang=\"zh-Hant\"><head><meta charset=\"utf-8\"><title>" + htmlEscape(title)
                                  + "</title></head><body style=\"font-family:sans-serif;max-width:480px;margin:40px auto\">"
                                  + body + "</body></html>",
                              "text/html; charset=utf-8");
}

} // namespace

// _store comes from the accounts object, so an order found in the store can be handed to _accounts
// and its new state read back afterwards.
AdminApi::AdminApi(Accounts &accounts, FaultInjector &faults, NodeFleet &fleet, DohTable &dns, AdminHooks hooks)
    : _accounts(accounts), _store(accounts.store()), _faults(faults), _fleet(fleet), _dns(dns), _hooks(std::move(hooks))
{
}

void AdminApi::handle(const HttpRequest &request, Responder respond)
{
    HttpResponse response = route(request);
    qCInfo(lcAdmin).noquote() << request.method << request.path << "->" << response.status;
    // Runs for each method but GET, even when the request was refused, and before the response
    // goes out: a client that has its answer knows the hook has already run.
    if (request.method != "GET")
        _hooks.changed();
    respond(response);
}

HttpResponse AdminApi::route(const HttpRequest &request)
{
    const QByteArray &path = request.path;
    if (request.method == "GET") {
        if (path == "/admin/email_code")
            return emailCode(request);
        if (path == "/admin/user")
            return userInfo(request);
        if (path == "/admin/orders")
            return userOrders(request);
        if (path == "/admin/nodes/traffic")
            return nodeTraffic(request);
        if (path == "/admin/methods")
            return ok({{"methods", QJsonArray::fromStringList(_hooks.methods())}});
        if (path == "/pay")
            return paymentPage(request);
        if (path.startsWith("/files/"))
            return download(path);
        if (path == "/dns-query" || path == "/resolve")
            return _dns.answer(request); // the same table without TLS, for plain resolver tests
        return problem(404, QStringLiteral("no such admin resource"));
    }
    if (request.method == "DELETE") {
        if (path == "/admin/faults") {
            _faults.clear();
            return ok();
        }
        if (path == "/admin/version") {
            _store.versionOffer.reset();
            return ok();
        }
        return problem(404, QStringLiteral("no such admin resource"));
    }
    if (request.method != "POST")
        return problem(405, QStringLiteral("GET, POST or DELETE"));
    if (path == "/pay/confirm")
        return confirmPayment(request);
    QJsonObject body;
    if (!request.body.isEmpty()) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(request.body, &error);
        if (!document.isObject())
            return problem(400, QStringLiteral("body must be a JSON object: %1").arg(error.errorString()));
        body = document.object();
    }
    return post(path, body);
}

HttpResponse AdminApi::post(const QByteArray &path, const QJsonObject &body)
{
    if (path == "/admin/orders/pay")
        return payOrder(body.value("out_trade_no").toString());
    if (path == "/admin/users/plan")
        return setPlan(body);
    if (path == "/admin/sessions/expire")
        return expireSessions(body);
    if (path == "/admin/tickets/answer")
        return answerTicket(body);
    if (path == "/admin/coupons/grant")
        return grantCoupon(body);
    if (path == "/admin/faults")
        return addFault(body);
    if (path == "/admin/nodes/probe")
        return setProbe(body);
    if (path == "/admin/version")
        return setVersion(body);
    if (path == "/admin/support")
        return setSupport(body);
    if (path == "/admin/certificate/rotate")
        return ok(_hooks.rotateCertificate());
    if (path == "/admin/certificate/restore")
        return ok(_hooks.restoreCertificate());
    if (path == "/admin/dns") {
        QString why;
        return _dns.apply(body, &why) ? ok() : problem(400, why);
    }
    return problem(404, QStringLiteral("no such admin action"));
}

// A user_id decides alone when present: if it matches nobody, username is not tried. Callers must
// check the result for null.
User *AdminApi::findUser(const QJsonObject &body)
{
    if (body.contains("user_id"))
        return _store.user(body.value("user_id").toInt());
    return _store.userByAccount(body.value("username").toString());
}

HttpResponse AdminApi::emailCode(const HttpRequest &request)
{
    // The address is trimmed and lowercased before the lookup, so capitals or outer spaces in the
    // query make no difference.
    const auto it = _store.lastCodeByEmail.find(queryValue(request, "email").trimmed().toLower());
    if (it == _store.lastCodeByEmail.end())
        return problem(404, QStringLiteral("no code was mailed to that address"));
    return ok({{"email", it->second.email}, {"code", it->second.code}, {"type", it->second.type},
               {"sentAt", isoUtc(it->second.sentAt)}});
}

HttpResponse AdminApi::userInfo(const HttpRequest &request)
{
    const QString username = queryValue(request, "username");
    // Here username goes first and id is used only without it, the reverse of findUser(). A
    // missing or non-numeric id becomes 0.
    User *user = username.isEmpty() ? _store.user(queryValue(request, "id").toInt()) : _store.userByAccount(username);
    if (!user)
        return problem(404, QStringLiteral("no such user"));
    QJsonArray plans;
    for (const UserPlan &plan : user->plans)
        plans.append(plan.toApi());
    const auto sessions = std::count_if(_store.sessions.begin(), _store.sessions.end(),
                                        [&](const auto &entry) { return entry.second.userId == user->id; });
    // Starts from the user's profile; the members assigned below are added to it and replace any
    // of the same name.
    QJsonObject info = user->profileApi(now());
    info["id"] = user->id;
    info["plans"] = plans;
    info["devices"] = int(user->devices.size());
    info["sessions"] = int(sessions);
    info["inviteUsers"] = user->inviteUsers;
    info["rewards"] = user->rewards;
    return ok(info);
}

HttpResponse AdminApi::userOrders(const HttpRequest &request)
{
    const QString username = queryValue(request, "username");
    const User *user = username.isEmpty() ? _store.user(queryValue(request, "id").toInt()) : _store.userByAccount(username);
    if (!user)
        return problem(404, QStringLiteral("no such user"));
    QJsonArray orders;
    for (const auto &[id, order] : _store.orders) {
        if (order.userId != user->id)
            continue;
        QJsonObject entry = order.toApi();
        // What the client's API does not show: which plan and coupon the order was made with.
        entry["planId"] = order.planId;
        entry["couponId"] = order.couponId;
        entry["outTradeNo"] = order.outTradeNo;
        orders.append(entry);
    }
    return ok({{"orders", orders}});
}

HttpResponse AdminApi::payOrder(const QString &tradeNo)
{
    Order *order = _store.orderByTradeNo(tradeNo);
    if (!order)
        return problem(404, QStringLiteral("no such order"));
    // An order already paid passes as well, so sending the same payment twice does not end in a
    // 409.
    if (order->state != kOrderPaying && order->state != kOrderPaid)
        return problem(409, QStringLiteral("the order is not waiting for payment"));
    _accounts.markPaid(*order);
    return ok({{"out_trade_no", order->outTradeNo}, {"state", order->state}});
}

// Builds a plan from the request and puts it in force. Zero or negative days make one that has
// already run out: with days -5 the duration is 432000 seconds, the expiry lies five days back and
// the state defaults to 2.
HttpResponse AdminApi::setPlan(const QJsonObject &body)
{
    User *user = findUser(body);
    if (!user)
        return problem(404, QStringLiteral("no such user"));
    // -1 stands for a missing or non-integer type, since 0 is a valid one.
    const int type = body.value("type").toInt(-1);
    if (type < 0)
        return problem(400, QStringLiteral("type is required"));
    const int days = body.value("days").toInt(30);
    UserPlan plan;
    plan.type = type;
    plan.duration = qint64(std::abs(days)) * 86400;
    // Read as a double, so fractions work: 1.5 gives one and a half times kGiB.
    plan.dataQuota = qint64(body.value("data_quota_gb").toDouble(0) * double(kGiB));
    plan.dataUsed = qint64(body.value("data_used_gb").toDouble(0) * double(kGiB));
    plan.maxDevices = body.value("max_devices").toInt(3);
    plan.expiresAt = now().addDays(days);
    // Only a plan with a quota gets a reset date, between 1 and 30 days ahead: 7 days give 7, 90
    // give 30 and -5 gives 1.
    if (plan.dataQuota > 0)
        plan.dataNextResetAt = now().addDays(std::max(1, std::min(days, 30)));
    plan.state = body.value("state").toInt(days > 0 ? 0 : 2);
    // The new plan replaces whatever was in force.
    for (UserPlan &old : user->plans)
        old.state = 2;
    // Added after the loop, which would otherwise set its state to 2 along with the old ones. It
    // goes to the front of the list.
    user->plans.prepend(plan);
    return ok({{"plan", plan.toApi()}});
}

// With a token only that session is ended; without one, the sessions of the user named in the
// body.
HttpResponse AdminApi::expireSessions(const QJsonObject &body)
{
    if (body.contains("token")) {
        // Looked up before ending it, because afterwards there would be no session left to find.
        const bool existed = _accounts.sessionUser(body.value("user_id").toInt(), body.value("token").toString());
        _accounts.endSession(body.value("token").toString());
        return ok({{"ended", existed ? 1 : 0}});
    }
    User *user = findUser(body);
    if (!user)
        return problem(404, QStringLiteral("no such user"));
    return ok({{"ended", _accounts.endSessions(user->id)}});
}

// Without a ticket_id support answers the newest ticket (what a demo user just wrote).
HttpResponse AdminApi::answerTicket(const QJsonObject &body)
{
    // An empty store takes the find() branch too, which then gives end() and a 404; std::prev() on
    // an empty container would be undefined.
    auto it = body.contains("ticket_id") || _store.tickets.empty() ? _store.tickets.find(body.value("ticket_id").toInt())
                                                                   : std::prev(_store.tickets.end());
    const QString content = body.value("content").toString();
    if (it == _store.tickets.end())
        return problem(404, QStringLiteral("no such ticket"));
    if (content.trimmed().isEmpty())
        return problem(400, QStringLiteral("content is required"));
    it->second.responses.append(TicketResponse{_store.nextId("ticket_resp"), 1, content, now()});
    // A closed ticket still receives the response but stays closed.
    if (it->second.state != kTicketClosed)
        it->second.state = kTicketAnswered;
    it->second.updatedAt = now();
    return ok({{"ticket", it->second.toApi()}});
}

HttpResponse AdminApi::grantCoupon(const QJsonObject &body)
{
    User *user = findUser(body);
    if (!user)
        return problem(404, QStringLiteral("no such user"));
    const int type = body.value("type").toInt(0);
    const QString discount = body.value("discount").toString();
    // The discount has to be JSON text: toString() turns a number into an empty string, which is
    // refused here. A missing type counts as 0.
    if ((type != 0 && type != 1) || discount.isEmpty())
        return problem(400, QStringLiteral("type (0 or 1) and discount (text) are required"));
    _accounts.grantCoupon(user->id, type, discount, body.value("title").toString(QStringLiteral("贈送優惠券")),
                          body.value("amount").toInt(0), body.value("days").toInt(30));
    // Read straight after the grant, so the last coupon id is the one just given out.
    return ok({{"coupon_id", _store.lastIds["coupon"]}});
}

HttpResponse AdminApi::addFault(const QJsonObject &body)
{
    QString why;
    const auto fault = Fault::fromJson(body, &why);
    if (!fault)
        return problem(400, why);
    _faults.add(*fault);
    return ok({{"faults", _faults.count()}});
}

HttpResponse AdminApi::setProbe(const QJsonObject &body)
{
    ProbeBehaviour behaviour;
    behaviour.delayMs = std::clamp(body.value("delay_ms").toInt(0), 0, 60000);
    behaviour.reply = body.value("reply").toString(QStringLiteral("pong")).toUtf8();
    behaviour.split = body.value("split").toBool(false);
    behaviour.silent = body.value("silent").toBool(false);
    behaviour.tunnelSilent = body.value("tunnel_silent").toBool(false);
    if (!_fleet.setProbeBehaviour(body.value("node_id").toInt(), behaviour))
        return problem(404, QStringLiteral("no node with a probe port has that id"));
    return ok();
}

HttpResponse AdminApi::nodeTraffic(const HttpRequest &request)
{
    const int nodeId = queryValue(request, "node_id").toInt();
    const auto traffic = _fleet.traffic(nodeId);
    if (!traffic)
        return problem(404, QStringLiteral("no node with a probe port has that id"));
    // The counters go out as doubles, which hold whole numbers exactly up to 2^53.
    return ok({{"node_id", nodeId}, {"up_bytes", double(traffic->first)}, {"down_bytes", double(traffic->second)}});
}

// Changes the contacts system.support gives; members left out stay as they are.
HttpResponse AdminApi::setSupport(const QJsonObject &body)
{
    // All types are checked before the first assignment, so a refused request changes nothing.
    // Without the checks a value of the wrong type would be ignored silently, as toString() and
    // toBool() would fall back to the current one.
    SiteConfig &site = _store.site;
    for (const char *name : {"officialUrl", "groupUrl", "email"}) {
        if (body.contains(name) && !body.value(name).isString())
            return problem(400, QStringLiteral("%1 must be text").arg(QLatin1String(name)));
    }
    if (body.contains("onlineEnabled") && !body.value("onlineEnabled").isBool())
        return problem(400, QStringLiteral("onlineEnabled must be true or false"));
    // The current value is the default, which is what keeps a member that was left out. An empty
    // text is still text and clears the field.
    site.officialUrl = body.value("officialUrl").toString(site.officialUrl);
    site.groupUrl = body.value("groupUrl").toString(site.groupUrl);
    site.supportEmail = body.value("email").toString(site.supportEmail);
    site.onlineEnabled = body.value("onlineEnabled").toBool(site.onlineEnabled);
    return ok({{"officialUrl", site.officialUrl},
               {"groupUrl", site.groupUrl},
               {"email", site.supportEmail},
               {"onlineEnabled", site.onlineEnabled}});
}

HttpResponse AdminApi::setVersion(const QJsonObject &body)
{
    // Filled in a local first, so an incomplete request leaves the previous offer in place. A
    // complete one replaces it whole; DELETE on the same path removes it.
    VersionOffer offer;
    offer.name = body.value("name").toString();
    offer.notes = body.value("notes").toString();
    offer.uri = body.value("uri").toString();
    offer.type = body.value("type").toInt(0);
    offer.force = body.value("force").toBool(false);
    if (offer.name.isEmpty() || offer.uri.isEmpty())
        return problem(400, QStringLiteral("name and uri are required"));
    _store.versionOffer = offer;
    return ok();
}

HttpResponse AdminApi::paymentPage(const HttpRequest &request)
{
    const QString tradeNo = queryValue(request, "out_trade_no");
    const Order *order = _store.orderByTradeNo(tradeNo);
    if (!order)
        return html(404, QStringLiteral("訂單不存在"), "<h1>訂單不存在</h1>");
    if (order->state == kOrderPaid)
        return html(200, QStringLiteral("已支付"), "<h1>此訂單已支付</h1>");
    // The amount is kept in hundredths: 1990 is shown as 19.90. The order number sits in a
    // double-quoted attribute, where htmlEscape() covers the quote character.
    QByteArray body = "<h1>RavoVPN 模擬支付</h1><p>" + htmlEscape(order->name) + "</p><p>金額：¥"
        + QByteArray::number(order->amount / 100.0, 'f', 2) + "</p><p>訂單號碼：" + htmlEscape(order->outTradeNo)
        + "</p><form method=\"post\" action=\"/pay/confirm\"><input type=\"hidden\" name=\"out_trade_no\" value=\""
        + htmlEscape(order->outTradeNo) + "\"><button type=\"submit\">確認付款</button></form>";
    return html(200, QStringLiteral("支付"), body);
}

HttpResponse AdminApi::confirmPayment(const HttpRequest &request)
{
    QString tradeNo;
    for (const auto &[key, value] : decodeForm(request.body).value_or(FormFields()))
        if (key == QLatin1String("out_trade_no"))
            tradeNo = value;
    // Without an order number this looks up an empty one. Only the status of the JSON answer is
    // used, because a browser needs a page in its place.
    const HttpResponse paid = payOrder(tradeNo);
    if (paid.status != 200)
        return html(paid.status, QStringLiteral("支付失敗"), "<h1>無法支付此訂單</h1>");
    return html(200, QStringLiteral("付款成功"), "<h1>付款成功</h1><p>請返回 RavoVPN 查看套餐。</p>");
}

HttpResponse AdminApi::download(const QByteArray &path)
{
    bool valid = false;
    // Skips the seven characters of "/files/", so "/files/1024" asks for 1024 bytes. Nothing after
    // the slash fails the conversion and gives a 400, while 0 is allowed and gives an empty body.
    const qint64 size = path.mid(7).toLongLong(&valid);
    if (!valid || size < 0 || size > kMaxDownloadBytes)
        return problem(400, QStringLiteral("/files/<bytes>, at most %1").arg(kMaxDownloadBytes));
    HttpResponse response = HttpResponse::text(200, QByteArray(size, 'r'), "application/octet-stream");
    return response;
}

} // namespace ravo::service
