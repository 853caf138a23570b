#pragma once

#include "net/http_message.h"

#include <QJsonObject>
#include <QStringList>
#include <functional>

namespace ravo::service {

class Accounts;
class DohTable;
class FaultInjector;
class NodeFleet;
class Store;
struct User;

struct AdminHooks
{
    std::function<QJsonObject()> rotateCertificate;  // serve a different certificate
    std::function<QJsonObject()> restoreCertificate; // back to the pinned one
    std::function<void()> changed;                   // account data changed
    std::function<QStringList()> methods;            // "v1/users/info", ...
};

// The plain-HTTP loopback port for tests and the demo: test controls under /admin/,
// plus what a payment provider and a download mirror would serve (/pay, /files/<bytes>)
// and the DNS-over-HTTPS table without TLS.
class AdminApi : public RequestHandler
{
public:
    AdminApi(Accounts &accounts, FaultInjector &faults, NodeFleet &fleet, DohTable &dns, AdminHooks hooks);

    void handle(const HttpRequest &request, Responder respond) override;

private:
    HttpResponse route(const HttpRequest &request);
    HttpResponse post(const QByteArray &path, const QJsonObject &body);
    HttpResponse emailCode(const HttpRequest &request);
    HttpResponse userInfo(const HttpRequest &request);
    HttpResponse payOrder(const QString &tradeNo);
    HttpResponse setPlan(const QJsonObject &body);
    HttpResponse expireSessions(const QJsonObject &body);
    HttpResponse answerTicket(const QJsonObject &body);
    HttpResponse grantCoupon(const QJsonObject &body);
    HttpResponse addFault(const QJsonObject &body);
    HttpResponse setProbe(const QJsonObject &body);
    HttpResponse nodeTraffic(const HttpRequest &request);
    HttpResponse setVersion(const QJsonObject &body);
    HttpResponse setSupport(const QJsonObject &body);
    HttpResponse paymentPage(const HttpRequest &request);
    HttpResponse confirmPayment(const HttpRequest &request);
    HttpResponse download(const QByteArray &path);
    User *findUser(const QJsonObject &body);

    Accounts &_accounts;
    Store &_store;
    FaultInjector &_faults;
    NodeFleet &_fleet;
    DohTable &_dns;
    AdminHooks _hooks;
};

} // namespace ravo::service
