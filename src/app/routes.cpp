/*
 * Builds the table that ties each path to a QML page, the controllers bound for it and, for the
 * two agreement pages, fixed properties. routeTable calls page once per route, and page packs its
 * arguments into a RouteDef. Each bindController call names a controller type, a kept or bound
 * flag and, where building it takes more than the default, a factory. The factories defined here
 * take the Registry and the RouteEntry and hand the finished controller over as a unique_ptr.
 * Order matters within a row, because a later controller may read an earlier one.
 */
#include "app/routes.h"

#include "app/update_checks.h"
#include "controllers/connect/connect_controller.h"
#include "controllers/connect/connect_screen.h"
#include "controllers/account/credential_controllers.h"
#include "controllers/diagnostics/diagnose_controller.h"
#include "controllers/connect/home_controller.h"
#include "controllers/account/inviter_code_form.h"
#include "controllers/account/login_controller.h"
#include "controllers/frame/main_controller.h"
#include "controllers/diagnostics/network_test_controller.h"
#include "controllers/connect/nodes_controller.h"
#include "controllers/account/recovery_controllers.h"
#include "controllers/settings/proxy_app_controller.h"
#include "controllers/settings/settings_controller.h"
#include "controllers/settings/smart_url_controller.h"
#include "controllers/settings/socks_port_form.h"
#include "controllers/account/welcome_controller.h"
#include "controllers/support/agreement_controller.h"
#include "controllers/support/new_ticket_form.h"
#include "controllers/support/questions_controller.h"
#include "controllers/support/support_controller.h"
#include "controllers/support/ticket_controller.h"
#include "controllers/support/ticket_reply_form.h"
#include "controllers/support/tickets_controller.h"
#include "controllers/shop/coupons_controller.h"
#include "controllers/shop/plans_controller.h"
#include "controllers/personal/user_plans_controller.h"
#include "controllers/personal/personal_controller.h"
#include "controllers/personal/devices_controller.h"
#include "controllers/personal/share_controller.h"
#include "controllers/personal/redeem_form.h"
#include "controllers/shop/pay_controller.h"
#include "controllers/shop/orders_controller.h"
#include "core/route_names.h"
#include "services/app_lifecycle.h"

namespace ravo {

namespace {

// Names for the flag that bindController takes first, so that the table shows no bare true or
// false. The flag belongs to the binding and not to the controller type: CouponsController is kept
// under personalCoupons but bound under plans and plansCoupons.
constexpr bool kept = true;
constexpr bool bound = false;

// Makes one row of the table. `screen` is the page's path below qml/pages without its ending, the
// form RavoApp::screenUrl expects: "connect/HomePage" becomes
// qrc:/Ravo/qml/pages/connect/HomePage.qml. It is read as Latin-1, so page names have to stay
// plain ASCII. The last two arguments default to empty, which is how startup, forgot, web and
// about come to have no controller.
RouteDef page(const QString &path, const char *screen, std::vector<RouteBinding> bindings = {},
              QVariantMap screenProps = {})
{
    return RouteDef{path, QLatin1String(screen), std::move(bindings), std::move(screenProps)};
}

// The screen properties of an agreement page. The two protocol rows share one page and one
// controller factory, so apart from the path this map is all that tells them apart. The title
// comes as a QString because it holds Chinese text, which the Latin-1 reading used for `asset`
// would garble.
QVariantMap protocol(const QString &title, const char *asset)
{
    return {{QStringLiteral("title"), title}, {QStringLiteral("asset"), QLatin1String(asset)}};
}

// Home needs more than a constructor call: it is given its connect screen, the update check and
// the lifecycle signals before anyone else sees it. The connect screen is built here from the
// registry, which is why the home row binds ConnectController ahead of this factory.
std::unique_ptr<HomeController> makeHome(Registry &registry, const RouteEntry &)
{
    auto home = std::make_unique<HomeController>(registry);
    home->setConnectScreen(std::make_unique<ConnectScreen>(registry));
    installHomeUpdateCheck(registry, *home);
    // The plan watch sleeps while the app is in the background.
    if (auto *lifecycle = registry.find<AppLifecycle>()) {
        // The controller is the receiver of both connections, so Qt drops them when it is
        // destroyed and a longer-lived lifecycle object never calls a dead one. Returning the
        // unique_ptr moves only the pointer, so the connected address stays valid. Where no
        // AppLifecycle is registered, home works without these two signals.
        QObject::connect(lifecycle, &AppLifecycle::resumed, home.get(), &HomeController::resumed);
        QObject::connect(lifecycle, &AppLifecycle::paused, home.get(), &HomeController::paused);
    }
    return home;
}

// Serves two routes that show the same InviterCodePage, welcomeInviterCode and
// personalInviterCode. The form learns which one it is on from the entry's name: the welcome flag
// is true for the first and false for the second. A further route using this factory would get
// false.
std::unique_ptr<InviterCodeForm> makeInviterCodeForm(Registry &registry, const RouteEntry &entry)
{
    auto form = std::make_unique<InviterCodeForm>(registry);
    form->setWelcome(entry.name() == routes::welcomeInviterCode);
    return form;
}

// Takes the address from the route's "email" parameter, since the constructor needs it besides the
// registry. Whoever opens this route has to supply the parameter under exactly that name; it is
// passed on here without a check.
std::unique_ptr<NewEmailForgotPasswordController> makeNewEmailForgotPassword(Registry &registry,
                                                                             const RouteEntry &entry)
{
    return std::make_unique<NewEmailForgotPasswordController>(registry, entry.param(QStringLiteral("email")));
}

} // namespace

// The unqualified names in the rows (home, pay, settings) are the path constants of the routes
// namespace, so a path is changed there and not here. Paths that show the same page still need a
// row each, and each row repeats the bindings its page uses: SettingsController, for example, is
// listed under home, settings and settingsSocksPort, with kept in all three.
std::vector<RouteDef> routeTable()
{
    using namespace routes;
    // A vector built from a braced list copies its elements, so RouteDef and the bindings inside
    // it must stay copyable, even though page moves its arguments. A binding that captured
    // something move-only, such as a unique_ptr, could not be listed here.
    return {
        page(startup, "frame/StartupPage"),
        page(welcome, "account/WelcomePage", {bindController<WelcomeController>(bound)}),
        page(welcomeInviterCode, "account/InviterCodePage", {bindController<InviterCodeForm>(bound, makeInviterCodeForm)}),
        page(login, "account/LoginPage", {bindController<LoginController>(bound)}),
        page(forgot, "account/ForgotPage"),
        page(forgotAccountByOrder, "account/OrderForgotAccountPage", {bindController<OrderForgotAccountController>(bound)}),
        page(forgotPasswordByOrder, "account/OrderForgotPasswordPage", {bindController<OrderForgotPasswordController>(bound)}),
        page(forgotPasswordByEmail, "account/EmailForgotPasswordPage", {bindController<EmailForgotPasswordController>(bound)}),
        page(forgotNewPasswordByEmail, "account/NewEmailForgotPasswordPage",
             {bindController<NewEmailForgotPasswordController>(bound, makeNewEmailForgotPassword)}),
        // The connection controller before the home controller: its connect screen reads it.
        page(home, "connect/HomePage",
             {bindController<MainController>(kept), bindController<SettingsController>(kept),
              bindController<ConnectController>(kept),
              bindController<HomeController>(kept, makeHome)}),
        page(nodes, "connect/NodesPage", {bindController<NodesController>(bound)}),
        // The shop shares the coupons screen's controller when it was opened from there.
        page(plans, "shop/PlansPage",
             {bindController<CouponsController>(bound), bindController<PlansController>(bound, PlansController::forRoute)}),
        page(plansCoupons, "shop/SelectCouponPage",
             {bindController<CouponsController>(bound), bindController<PlansController>(bound, PlansController::forRoute)}),
        page(pay, "shop/PayPage", {bindController<PayController>(bound, PayController::forRoute)}),
        page(web, "frame/WebPage"),
        page(share, "personal/SharePage", {bindController<ShareController>(bound)}),
        page(personal, "personal/PersonalPage", {bindController<PersonalController>(bound)}),
        page(personalEmail, "account/EmailPage", {bindController<EmailController>(bound)}),
        page(personalPassword, "account/PasswordPage", {bindController<PasswordController>(bound)}),
        page(personalPlans, "personal/UserPlansPage", {bindController<UserPlansController>(bound)}),
        page(personalCoupons, "shop/CouponsPage", {bindController<CouponsController>(kept)}),
        page(personalRedeem, "personal/RedeemPage", {bindController<RedeemForm>(bound)}),
        page(personalOrders, "shop/OrdersPage", {bindController<OrdersController>(bound)}),
        page(personalDevices, "personal/DevicesPage", {bindController<DevicesController>(bound)}),
        page(personalInviterCode, "account/InviterCodePage", {bindController<InviterCodeForm>(bound, makeInviterCodeForm)}),
        // The settings routes hand their pages the controllers /home (or the rule list) bound.
        page(settings, "settings/SettingsPage", {bindController<SettingsController>(kept)}),
        page(networkTest, "diagnostics/NetworkTestPage", {bindController<NetworkTestController>(kept)}),
        page(settingsSocksPort, "settings/SocksPortPage",
             {bindController<SettingsController>(kept), bindController<SocksPortForm>(bound)}),
        page(settingsSmartUrl, "settings/SmartUrlPage", {bindController<SmartUrlController>(bound)}),
        page(settingsSmartUrlEdit, "settings/EditSmartUrl", {bindController<SmartUrlController>(bound)}),
        page(settingsSmartUrlEditStrategy, "settings/EditSmartUrlStrat", {bindController<SmartUrlController>(bound)}),
        page(settingsProxyApp, "settings/ProxyAppPage", {bindController<ProxyAppController>(bound)}),
        page(support, "support/SupportPage", {bindController<SupportController>(bound)}),
        page(about, "frame/AboutPage"),
        page(supportQa, "support/QuestionPage", {bindController<QuestionsController>(bound)}),
        page(supportTickets, "support/TicketPage", {bindController<TicketsController>(kept)}),
        page(supportTicketsCreate, "support/CreateTicketPage", {bindController<NewTicketForm>(bound, NewTicketForm::forRoute)}),
        page(supportTicketsDetail, "support/TicketDetailPage", {bindController<TicketController>(bound, TicketController::forRoute)}),
        // The reply form works on the detail screen's ticket controller, which the first
        // binding finds still registered.
        page(supportTicketsDetailResponse, "support/ResponseTicketPage",
             {bindController<TicketController>(bound, TicketController::forRoute),
              bindController<TicketReplyForm>(bound, TicketReplyForm::forRoute)}),
        page(protocolsService, "support/ProtocolPage", {bindController<AgreementController>(bound, AgreementController::forRoute)}, protocol(QStringLiteral("用戶協議"), "assets/text/protocol-service.json")),
        page(protocolsPrivate, "support/ProtocolPage", {bindController<AgreementController>(bound, AgreementController::forRoute)}, protocol(QStringLiteral("隱私協議"), "assets/text/protocol-private.json")),
        page(diagnose, "diagnostics/DiagnosePage", {bindController<DiagnoseController>(bound)}),
    };
}

} // namespace ravo
