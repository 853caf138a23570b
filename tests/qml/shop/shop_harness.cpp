/*
 * Runs one app in the test process against a private service emulator and lets QML tests reach
 * both ends: some levers go through the services in the app's registry, others through the
 * emulator's admin port. start() has to succeed before the rest is used, because it fills the
 * registry; later engines only attach to it. Asynchronous work is run to its end with test::wait,
 * so a test can check the outcome as soon as the call returns.
 */
#include "shop_harness.h"

#include "app/entry.h"
#include "core/qml_registry.h"
#include "core/registry.h"
#include "curl_client.h"
#include "platform/method_channel.h"
#include "rpc/user.h"
#include "service_process.h"
#include "services/setting_service.h"
#include "services/sign_in.h"
#include "services/user_service.h"
#include "services/vpn_service.h"

#include "superio/transport.h"
#include "test_app.h"
#include "wait.h"

#include <QDir>
#include <QJsonArray>
#include <QLocale>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

namespace ravo::testing {

// Members are destroyed in reverse order: the messenger and registry go first, then the folder and
// the emulator that the app's services work with. Keep service and root above registry.
struct ShopHarness::Private
{
    ServiceProcess service;
    QTemporaryDir root;
    Registry registry;
    ChannelMessenger messenger;
};

ShopHarness::ShopHarness(QObject *parent) : QObject(parent), d(std::make_unique<Private>()) {}

ShopHarness::~ShopHarness() = default;

bool ShopHarness::start(QQmlEngine &engine)
{
    if (!d->service.start({QStringLiteral("--quiet"), QStringLiteral("--ss-server"), QStringLiteral("none")})) {
        qCritical("service emulator: %s", qPrintable(d->service.error()));
        return false;
    }
    // The variable is process-wide; it is set before startApp so that cache lookups made while
    // starting already land in the temporary folder.
    qputenv("XDG_CACHE_HOME", d->root.filePath(QStringLiteral("cache")).toUtf8());
    // The number locale the program runs with, so prices read as a user sees them.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::HongKong));
    Registry &registry = d->registry;
    test::registerTestFacilities(registry, d->root.path(), {});
    // The API client reads these addresses at start, so they must be written before startApp.
    test::useService(registry, d->service.baseUrl(), d->service.secureUrl());
    test::wait(startApp(registry, d->messenger, engine, std::chrono::milliseconds(100)));
    return true;
}

void ShopHarness::attach(QQmlEngine &engine)
{
    attachRegistry(engine, d->registry);
}

bool ShopHarness::signIn(const QString &account)
{
    // A message means failure, an empty result success. The lambda's captures live until the end
    // of this full expression, which includes the wait.
    const auto message = test::wait(SignIn(d->registry).run([account, &dio = superio::dioOf(d->registry)] {
        return rpc::UserProxy(dio).login(account, kDemoPassword);
    }));
    if (message) {
        qWarning("sign-in failed: %s", qPrintable(*message));
        return false;
    }
    SignIn(d->registry).enterHome();
    // False can also mean that only the plans could not be fetched; the account is signed in by
    // then.
    return test::wait(d->registry.get<UserService>().updatePlans());
}

QVariantList ShopHarness::orders() const
{
    // Asks the service, not the app, so a test can compare a screen with what was really ordered.
    // A reply without orders gives an empty list.
    const QString path = QStringLiteral("/admin/orders?username=") + d->registry.get<UserService>().username();
    return ServiceClient(d->service).admin("GET", path).json().value("orders").toArray().toVariantList();
}

bool ShopHarness::fault(const QString &path, int status, int code, int times)
{
    // True says that the emulator took the rule, not that a call has met it yet.
    const QJsonObject rule{{"path", path}, {"status", status}, {"code", code}, {"times", times}};
    return ServiceClient(d->service).admin("POST", QStringLiteral("/admin/faults"), rule).status == 200;
}

void ShopHarness::clearFaults()
{
    ServiceClient(d->service).admin("DELETE", QStringLiteral("/admin/faults"));
}

void ShopHarness::setConnectionState(int state)
{
    d->registry.get<VpnService>().onEngineState(proxy::ProxyState(state));
}

int ShopHarness::connectionState() const
{
    return d->registry.get<VpnService>().stateNumber();
}

bool ShopHarness::planCompared() const
{
    return d->registry.get<SettingService>().getBool(QStringLiteral("plan_compared")) == true;
}

void ShopHarness::forgetPlanCompared()
{
    // Stores false and keeps the key; planCompared() then gives false.
    test::wait(d->registry.get<SettingService>().setBool(QStringLiteral("plan_compared"), false));
}

int ShopHarness::latestCoupon() const
{
    // A missing value and a stored 0 look the same here, so setLatestCoupon(0) serves as a reset.
    return int(d->registry.get<SettingService>().getUserInt(QStringLiteral("latest_coupon")).value_or(0));
}

void ShopHarness::setLatestCoupon(int id)
{
    test::wait(d->registry.get<SettingService>().setUserInt(QStringLiteral("latest_coupon"), id));
}

QString ShopHarness::environment(const QString &name) const
{
    return qEnvironmentVariable(name.toUtf8().constData());
}

void ShopHarness::shot(QObject *item, const QString &name)
{
    const QString folder = qEnvironmentVariable("RAVO_SHOTS");
    auto *quickItem = qobject_cast<QQuickItem *>(item);
    if (folder.isEmpty() || !quickItem || !quickItem->window())
        return;
    QDir().mkpath(folder);
    // The picture shows the whole window, whichever item was passed; the name "cart" gives
    // cart.png in the folder.
    quickItem->window()->grabWindow().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

} // namespace ravo::testing
