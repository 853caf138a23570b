#include "app/entry.h"

#include "app/app_info_source.h"
#include "app/first_screen.h"
#include "app/links.h"
#include "app/ravo_app.h"
#include "app/routes.h"
#include "app/controller_factories.h"
#include "controllers/connect_screens.h"
#include "controllers/inviter_code_form.h"
#include "app/screens.h"
#include "core/navigator.h"
#include "core/registry.h"
#include "platform/facilities.h"
#include "platform/method_channel.h"
#include "rpc/cache.h"
#include "rpc/ravo.h"
#include "superio/ravo_dio.h"
#include "services/node_service.h"
#include "services/ping_service.h"
#include "services/platform_channel_service.h"
#include "services/session_service.h"
#include "services/setting_service.h"
#include "services/signal_shutdown.h"
#include "services/system_tray_service.h"
#include "services/user_service.h"
#include "services/vpn_service.h"
#include "util/logger.h"
#include "util/spawn.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickView>

namespace ravo {

namespace {

// Settings of earlier versions that nothing reads any more.
QCoro::Task<> cleanCachedSP(SettingService &settings)
{
    for (const char *key : {"cached_api", "cached_api_ip", "node_icon_uri"})
        co_await settings.setString(QLatin1String(key), std::nullopt);
}

// Keeps the object alive as long as the registry and hands it to QML.
template<typename T>
T *exposeToQml(Registry &registry, std::unique_ptr<T> object, const char *qmlName)
{
    T *registered = registry.put(std::move(object));
    qmlRegisterSingletonInstance("Ravo.Core", 1, 0, qmlName, registered);
    return registered;
}

class AppInfoSourceHolder : public QObject
{
    Q_OBJECT
public:
    explicit AppInfoSourceHolder(std::unique_ptr<AppInfoSource> source) : source(std::move(source)) {}
    std::unique_ptr<AppInfoSource> source;
};

} // namespace

QCoro::Task<> initServices(Registry &registry, ChannelMessenger &messenger)
{
    qCInfo(lcApp) << "starting services ...";
    registry.put(std::make_unique<PlatformChannelService>(messenger));
    const auto &folders = registry.get<StandardFolders>();
    auto &settings = *registry.put(co_await SettingService::init(folders.preferencesFile(), folders.applicationSupport()));
    auto *session = registry.put(SessionService::create(settings));
    // Every authenticated call carries who is signed in now.
    rpc::RavoModule::setSessionSource([session] { return rpc::SessionCredentials{session->id(), session->token()}; });
    auto &user = *registry.put(UserService::create(settings));
    registry.put(NodeService::create(settings, user));
    co_await registry.put(std::make_unique<VpnService>(registry, settings))->repairAfterCrash();
    registry.put(std::make_unique<PingService>());
    // The tray is the last service; its build is not awaited.
    auto &channel = registry.get<PlatformChannelService>();
    auto *tray = registry.put(std::make_unique<SystemTrayService>(registry.find<SystemTray>(), settings, channel,
                                                                  [](const QString &text) { qCWarning(lcApp) << text; }));
    channel.setBeforeTerminate([tray] { return tray->destroyTray(); });
    channel.setMinimizeHandler([tray] { spawn(tray->hideApp(), QStringLiteral("hide to tray")); });
    // From here on a termination signal disconnects before the app ends.
    registry.put(std::make_unique<SignalShutdown>(registry.get<VpnService>(), channel));
    spawn(cleanCachedSP(settings), QStringLiteral("clean cached settings"));
    qCInfo(lcApp) << "all services started.";
}

QCoro::Task<> startApp(Registry &registry, ChannelMessenger &messenger, QQmlEngine &engine,
                       std::chrono::milliseconds startupDelay)
{
    co_await initServices(registry, messenger);

    auto &settings = registry.get<SettingService>();
    rpc::installResponseCache(RavoDio::instance());
    co_await RavoDio::instance().init(settings.store());
    auto *source = registry
                       .put(std::make_unique<AppInfoSourceHolder>(std::make_unique<FacilitiesAppInfoSource>(
                           registry.get<PackageInfo>(), registry.get<DeviceInfo>(), settings)))
                       ->source.get();
    auto *navigator = exposeToQml(registry, std::make_unique<Navigator>(registry, routeTable(), startupRoute),
                                  "Navigator");
    exposeToQml(registry, std::make_unique<Links>(*navigator, registry.get<UrlLauncher>()), "Links");
    auto *firstScreen = exposeToQml(
        registry, std::make_unique<FirstScreen>(*navigator, registry.get<SessionService>(), *source, startupDelay),
        "FirstScreen");
    auto *app = exposeToQml(registry, std::make_unique<RavoApp>(settings), "App");
    setUpScreens(registry, engine, *navigator, *app, registry.get<Links>());
    registerControllerFactories(registry, *navigator);
    registerConnectScreens(registry, *navigator);
    InviterCodeForm::registerQmlType();

    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, firstScreen, [firstScreen](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            firstScreen->resumed();
    });

    navigator->replaceAll(startupRoute);
}

QCoro::Task<> appMain(AppContext context)
{
    installLogFilter();
    co_await startApp(context.registry, context.messenger, *context.view.engine(), context.startupDelay);
    context.view.setResizeMode(QQuickView::SizeRootObjectToView);
    context.view.setSource(QUrl(QStringLiteral("qrc:/Ravo/qml/RavoApp.qml")));
}

} // namespace ravo

#include "entry.moc"
