/*
 * Builds the table that ties each route to a page, the controllers it binds and, for the protocol
 * pages, fixed properties. A controller that needs route data or extra wiring is bound with a
 * factory, which receives the registry and the route's entry; the others are bound by type alone.
 * The largest factory assembles the home controller and links it to the settings and the app
 * lifecycle. The order of bindings within a route matters, because a later controller may look up
 * an earlier one in the registry.
 */
#include "app/routes.h"

#include "app/update_checks.h"
#include "controllers/connect_controller.h"
#include "controllers/connect_screen.h"
#include "controllers/credential_controllers.h"
#include "controllers/diagnose_controller.h"
#include "controllers/home_controller.h"
#include "controllers/inviter_code_form.h"
#include "controllers/login_controller.h"
#include "controllers/main_controller.h"
#include "controllers/network_test_controller.h"
#include "controllers/nodes_controller.h"
#include "controllers/recovery_controllers.h"
#include "controllers/proxy_app_controller.h"
#include "controllers/settings_controller.h"
#include "controllers/smart_url_controller.h"
#include "controllers/socks_port_form.h"
#include "controllers/welcome_controller.h"
#include "controllers/agreement_controller.h"
#include "controllers/new_ticket_form.h"
#include "controllers/questions_controller.h"
#include "controllers/support_controller.h"
#include "controllers/ticket_controller.h"
#include "controllers/ticket_reply_form.h"
#include "controllers/tickets_controller.h"
#include "controllers/coupons_controller.h"
#include "controllers/plans_controller.h"
#include "controllers/user_plans_controller.h"
#include "controllers/personal_controller.h"
#include "controllers/devices_controller.h"
#include "controllers/share_controller.h"
#include "controllers/redeem_form.h"
#include "controllers/pay_controller.h"
#include "controllers/orders_controller.h"
#include "core/route_names.h"
#include "services/app_lifecycle.h"

namespace ravo {

namespace {

// Names for the flag given to bindController(), so that table rows read without a bare true or
// false. Each route that binds SettingsController passes this one, as do the main, connection and
// home controllers on the home route; keep the flag the same wherever a controller type is
// repeated.
constexpr bool kept = true;
constexpr bool bound = false;

// Builds one table row. The screen is the bare page name, without folder or .qml suffix. Bindings
// and properties default to empty, as for the startup and about pages, and are moved into the row
// because the parameters are already this function's own copies.
RouteDef page(const QString &path, const char *screen, std::vector<RouteBinding> bindings = {},
              QVariantMap screenProps = {})
{
    return RouteDef{path, QLatin1String(screen), std::move(bindings), std::move(screenProps)};
}

// The fixed properties that let two routes share ProtocolPage. The title is a QString because it
// holds Chinese text; the asset path goes through QLatin1String, so it must stay within Latin-1.
QVariantMap protocol(const QString &title, const char *asset)
{
    return {{QStringLiteral("title"), title}, {QStringLiteral("asset"), QLatin1String(asset)}};
}

// Assembles the home controller before anyone else sees it: first its connect screen, then the
// update check, then the links to objects found in the registry. Both lookups may return null, and
// the matching link is then left out. The settings lookup relies on the home route listing
// SettingsController ahead of HomeController.
std::unique_ptr<HomeController> makeHome(Registry &registry, const RouteEntry &)
{
    auto home = std::make_unique<HomeController>(registry);
    home->setConnectScreen(std::make_unique<ConnectScreen>(registry));
    installHomeUpdateCheck(registry, *home);
    // The settings screen shows the website switch only when the service offers websites.
    if (auto *settings = registry.find<SettingsController>()) {
        // Sets the current state once by hand, because the connection below reports only later
        // changes.
        settings->setServerWebsiteEnabled(home->websiteEnabled());
        // The settings object is the connection's context and the home controller its sender, so
        // Qt drops the connection when either is destroyed and the lambda never runs with a
        // dangling pointer. The capture takes the raw pointer, since the unique_ptr of the same
        // name is given away on return.
        QObject::connect(home.get(), &HomeController::configChanged, settings,
                         [settings, home = home.get()] { settings->setServerWebsiteEnabled(home->websiteEnabled()); });
    }
    // The plan watch sleeps while the app is in the background.
    if (auto *lifecycle = registry.find<AppLifecycle>()) {
        // With no lifecycle registered, neither slot is connected and the home controller gets no
        // pause or resume from here. The two connections belong together: a pause without its
        // resume would leave the watch asleep.
        QObject::connect(lifecycle, &AppLifecycle::resumed, home.get(), &HomeController::resumed);
        QObject::connect(lifecycle, &AppLifecycle::paused, home.get(), &HomeController::paused);
    }
    // Returning moves the ownership, not the object, so the raw pointers held by the connections
    // above stay valid.
    return home;
}

// Serves two routes that show the same InviterCodePage. The entry's name tells them apart:
// welcomeInviterCode sets the welcome flag to true, personalInviterCode sets it to false. A
// further route using this factory would also get false.
std::unique_ptr<InviterCodeForm> makeInviterCodeForm(Registry &registry, const RouteEntry &entry)
{
    auto form = std::make_unique<InviterCodeForm>(registry);
    form->setWelcome(entry.name() == routes::welcomeInviterCode);
    return form;
}

// Passes the route's "email" parameter to the constructor, so whoever opens this route must supply
// it under exactly that key.
std::unique_ptr<NewEmailForgotPasswordController> makeNewEmailForgotPassword(Registry &registry,
                                                                             const RouteEntry &entry)
{
    return std::make_unique<NewEmailForgotPasswordController>(registry, entry.param(QStringLiteral("email")));
}

} // namespace

// Builds a fresh table on each call. Inside the function, names such as home and settings are
// route names from the routes namespace, not objects. A controller type listed under several
// routes, such as SmartUrlController, must be repeated on each page that uses it, with the same
// factory where it has one.
std::vector<RouteDef> routeTable()
{
    using namespace routes;
    return {
        page(startup, "StartupPage"),
        page(welcome, "WelcomePage", {bindController<WelcomeController>(bound)}),
        page(welcomeInviterCode, "InviterCodePage", {bindController<InviterCodeForm>(bound, makeInviterCodeForm)}),
        page(login, "LoginPage", {bindController<LoginController>(bound)}),
        page(forgot, "ForgotPage"),
        page(forgotAccountByOrder, "OrderForgotAccountPage", {bindController<OrderForgotAccountController>(bound)}),
        page(forgotPasswordByOrder, "OrderForgotPasswordPage", {bindController<OrderForgotPasswordController>(bound)}),
        page(forgotPasswordByEmail, "EmailForgotPasswordPage", {bindController<EmailForgotPasswordController>(bound)}),
        page(forgotNewPasswordByEmail, "NewEmailForgotPasswordPage",
             {bindController<NewEmailForgotPasswordController>(bound, makeNewEmailForgotPassword)}),
        // The connection controller before the home controller: its connect screen reads it.
        page(home, "HomePage",
             {bindController<MainController>(kept), bindController<SettingsController>(kept),
              bindController<ConnectController>(kept),
              bindController<HomeController>(kept, makeHome)}),
        page(nodes, "NodesPage", {bindController<NodesController>(bound)}),
        // The shop shares the coupons screen's controller when it was opened from there.
        page(plans, "PlansPage",
             {bindController<CouponsController>(bound), bindController<PlansController>(bound, PlansController::forRoute)}),
        page(plansCoupons, "SelectCouponPage",
             {bindController<CouponsController>(bound), bindController<PlansController>(bound, PlansController::forRoute)}),
        page(pay, "PayPage", {bindController<PayController>(bound, PayController::forRoute)}),
        page(web, "WebPage"),
        page(share, "SharePage", {bindController<ShareController>(bound)}),
        page(personal, "PersonalPage", {bindController<PersonalController>(bound)}),
        page(personalEmail, "EmailPage", {bindController<EmailController>(bound)}),
        page(personalPassword, "PasswordPage", {bindController<PasswordController>(bound)}),
        page(personalPlans, "UserPlansPage", {bindController<UserPlansController>(bound)}),
        page(personalCoupons, "CouponsPage", {bindController<CouponsController>(bound)}),
        page(personalRedeem, "RedeemPage", {bindController<RedeemForm>(bound)}),
        page(personalOrders, "OrdersPage", {bindController<OrdersController>(bound)}),
        page(personalDevices, "DevicesPage", {bindController<DevicesController>(bound)}),
        page(personalInviterCode, "InviterCodePage", {bindController<InviterCodeForm>(bound, makeInviterCodeForm)}),
        // The settings routes hand their pages the controllers /home (or the rule list) bound.
        page(settings, "SettingsPage", {bindController<SettingsController>(kept)}),
        page(networkTest, "NetworkTestPage", {bindController<NetworkTestController>(bound)}),
        page(settingsSocksPort, "SocksPortPage",
             {bindController<SettingsController>(kept), bindController<SocksPortForm>(bound)}),
        page(settingsSmartUrl, "SmartUrlPage", {bindController<SmartUrlController>(bound)}),
        page(settingsSmartUrlEdit, "EditSmartUrl", {bindController<SmartUrlController>(bound)}),
        page(settingsSmartUrlEditStrategy, "EditSmartUrlStrat", {bindController<SmartUrlController>(bound)}),
        page(settingsProxyApp, "ProxyAppPage", {bindController<ProxyAppController>(bound)}),
        page(support, "SupportPage", {bindController<SupportController>(bound)}),
        page(about, "AboutPage"),
        page(supportQa, "QuestionPage", {bindController<QuestionsController>(bound)}),
        page(supportTickets, "TicketPage", {bindController<TicketsController>(bound)}),
        page(supportTicketsCreate, "CreateTicketPage", {bindController<NewTicketForm>(bound, NewTicketForm::forRoute)}),
        page(supportTicketsDetail, "TicketDetailPage", {bindController<TicketController>(bound, TicketController::forRoute)}),
        // The reply form works on the detail screen's ticket controller, which the first
        // binding finds still registered.
        page(supportTicketsDetailResponse, "ResponseTicketPage",
             {bindController<TicketController>(bound, TicketController::forRoute),
              bindController<TicketReplyForm>(bound, TicketReplyForm::forRoute)}),
        page(protocolsService, "ProtocolPage", {bindController<AgreementController>(bound, AgreementController::forRoute)}, protocol(QStringLiteral("用戶協議"), "assets/text/protocol-service.json")),
        page(protocolsPrivate, "ProtocolPage", {bindController<AgreementController>(bound, AgreementController::forRoute)}, protocol(QStringLiteral("隱私協議"), "assets/text/protocol-private.json")),
        page(diagnose, "DiagnosePage", {bindController<DiagnoseController>(bound)}),
    };
}

} // namespace ravo
