#include "app/routes.h"

namespace ravo {

namespace {

RouteDef page(const char *path, const char *screen, std::vector<RouteBinding> bindings = {},
              QVariantMap screenProps = {})
{
    return RouteDef{QLatin1String(path), QLatin1String(screen), std::move(bindings), std::move(screenProps)};
}

RouteBinding bound(const char *controller) { return {QLatin1String(controller), false}; }
RouteBinding kept(const char *controller) { return {QLatin1String(controller), true}; }

QVariantMap protocol(const QString &title, const char *asset)
{
    return {{QStringLiteral("title"), title}, {QStringLiteral("asset"), QLatin1String(asset)}};
}

} // namespace

std::vector<RouteDef> routeTable()
{
    return {
        page("/startup", "StartupPage"),
        page("/welcome", "WelcomePage", {bound("WelcomeController")}),
        page("/welcome/inviter_code", "InviterCodePage"),
        page("/login", "LoginPage"),
        page("/forgot", "ForgotPage"),
        page("/forgot/account_by_order", "OrderForgotAccountPage"),
        page("/forgot/password_by_order", "OrderForgotPasswordPage"),
        page("/forgot/password_by_email", "EmailForgotPasswordPage"),
        page("/forgot/new_password_by_email", "NewEmailForgotPasswordPage"),
        page("/home", "HomePage",
             {kept("MainController"), kept("SettingsController"), kept("HomeController"), kept("ConnectController")}),
        page("/nodes", "NodesPage", {bound("NodesController")}),
        page("/plans", "PlansPage", {bound("CouponsController"), bound("PlansController")}),
        page("/plans/coupons", "SelectCouponPage"),
        page("/pay", "PayPage"),
        page("/web", "WebPage"),
        page("/share", "SharePage", {bound("ShareController")}),
        page("/personal", "PersonalPage"),
        page("/personal/email", "EmailPage"),
        page("/personal/password", "PasswordPage"),
        page("/personal/plans", "UserPlansPage"),
        page("/personal/coupons", "CouponsPage", {kept("CouponsController")}),
        page("/personal/redeem", "RedeemPage"),
        page("/personal/orders", "OrdersPage", {bound("OrdersController")}),
        page("/personal/devices", "DevicesPage", {bound("DevicesController")}),
        page("/personal/inviter_code", "InviterCodePage"),
        page("/settings", "SettingsPage"),
        page("/network_test", "NetworkTestPage", {kept("NetworkTestController")}),
        page("/settings/socks_port", "SocksPortPage"),
        page("/settings/smart_url", "SmartUrlPage", {bound("SmartUrlController")}),
        page("/settings/smart_url/edit", "EditSmartUrl"),
        page("/settings/smart_url/edit/strategy", "EditSmartUrlStrat"),
        page("/settings/proxy_app", "ProxyAppPage", {bound("ProxyAppController")}),
        page("/support", "SupportPage", {bound("SupportController")}),
        page("/about", "AboutPage"),
        page("/support/qa", "QuestionPage"),
        page("/support/tickets", "TicketPage", {kept("TicketsController")}),
        page("/support/tickets/create", "CreateTicketPage"),
        page("/support/tickets/detail", "TicketDetailPage", {kept("TicketController")}),
        page("/support/tickets/detail/response", "ResponseTicketPage"),
        page("/protocols/service", "ProtocolPage", {},
             protocol(QStringLiteral("用戶協議"), "assets/text/protocol-service.json")),
        page("/protocols/private", "ProtocolPage", {},
             protocol(QStringLiteral("隱私協議"), "assets/text/protocol-private.json")),
        page("/diagnose", "DiagnosePage"),
    };
}

} // namespace ravo
