/*
 * Brings the app up in three layers: appMain() runs startApp(), which runs initServices() first.
 * Objects go into the registry as they are made, and later steps take references to earlier ones,
 * so the order of the puts matters. Once the start-up route is set, appMain() ties the window to
 * the lifecycle and the notices, then loads the root QML. Text that services want to show before
 * the first frame waits in EarlyMessages, which the first swapped frame releases.
 */
#include "app/entry.h"

#include "app/app_info_source.h"
#include "app/auto_connect.h"
#include "app/first_screen.h"
#include "app/ravo_app.h"
#include "app/routes.h"
#include "app/screens.h"
#include "core/navigator.h"
#include "core/registry.h"
#include "core/route_names.h"
#include "platform/facilities.h"
#include "platform/method_channel.h"
#include "rpc/cache.h"
#include "rpc/ravo.h"
#include "services/app_lifecycle.h"
#include "services/connection_service.h"
#include "services/connection_notices.h"
#include "services/links.h"
#include "services/node_service.h"
#include "services/ping_service.h"
#include "services/quit_preparations.h"
#include "services/service_config.h"
#include "services/platform_channel_service.h"
#include "services/session_service.h"
#include "services/setting_service.h"
#include "services/signal_shutdown.h"
#include "services/system_tray_service.h"
#include "services/user_service.h"
#include "services/vpn_service.h"
#include "services/website_shortcuts.h"
#include "superio/ravo_dio.h"
#include "superio/transport.h"
#include "util/logger.h"
#include "util/messenger.h"
#include "util/spawn.h"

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

// Owns the AppInfoSource from inside the registry. FirstScreen gets only a reference to the
// source, so this holder has to live as long as that object is used.
class AppInfoSourceHolder : public QObject
{
    Q_OBJECT
public:
    explicit AppInfoSourceHolder(std::unique_ptr<AppInfoSource> source) : source(std::move(source)) {}
    std::unique_ptr<AppInfoSource> source;
};

// Messages of services that start before the screens (the tray's failure): held until the
// first screen has been drawn, since the message area needs one and the first screen should
// not wait for the message's glyphs.
class EarlyMessages : public QObject
{
    Q_OBJECT
public:
    void show(const QString &text)
    {
        // Logged at once, even when held, so the log has the text if no frame is ever drawn.
        qCWarning(lcApp).noquote() << text;
        if (m_screenShown)
            Messenger::show(text);
        else
            m_held << text;
    }
    void screenShown()
    {
        // Set before the loop: a message arriving while the held ones are shown goes straight out.
        // The exchange empties the list first, so a second call repeats nothing.
        m_screenShown = true;
        for (const QString &text : std::exchange(m_held, {}))
            Messenger::show(text);
    }

private:
    bool m_screenShown = false;
    QStringList m_held;
};

} // namespace

QCoro::Task<> initServices(Registry &registry, ChannelMessenger &messenger)
{
    qCInfo(lcApp) << "starting services ...";
    registry.put(std::make_unique<PlatformChannelService>(messenger));
    auto &dio = registry.put(std::make_unique<superio::Transport>())->dio();
    const auto &folders = registry.get<StandardFolders>();
    // Awaited, because the session, user, node and VPN services below are all built on these
    // settings.
    auto &settings = *registry.put(co_await SettingService::init(folders.preferencesFile(), folders.applicationSupport()));
    // The source below reads id and token through this pointer at each call, so a change of
    // session needs no new registration, but the session object must outlive those calls.
    auto *session = registry.put(SessionService::create(settings));
    // Every authenticated call carries who is signed in now.
    rpc::RavoModule::setSessionSource([session] { return rpc::SessionCredentials{session->id(), session->token()}; });
    auto &user = *registry.put(UserService::create(settings, dio));
    registry.put(NodeService::create(settings, user));
    // The repair finishes before ConnectionService exists, so nothing can start a connection
    // through that service while the repair runs.
    co_await registry.put(std::make_unique<VpnService>(registry, settings))->repairAfterCrash();
    auto *connection = registry.put(std::make_unique<ConnectionService>(registry));
    registry.put(std::make_unique<PingService>());
    auto &config = *registry.put(std::make_unique<ServiceConfig>(settings, dio));
    registry.put(std::make_unique<WebsiteShortcuts>(config, settings));
    registry.put(std::make_unique<QuitPreparations>());
    // The tray is the last service; its build is not awaited.
    auto &channel = registry.get<PlatformChannelService>();
    auto *early = registry.put(std::make_unique<EarlyMessages>());
    // Settings that cannot be saved are said once; they serve from memory for the session.
    auto cannotSave = [early] { early->show(SettingService::cannotSaveText); };
    // A save that failed during init() happened before the signal below was connected, so it has
    // to be asked for here; later failures arrive by the signal.
    if (settings.saveFailed())
        cannotSave();
    QObject::connect(&settings, &SettingService::firstSaveFailed, early, cannotSave);
    auto *tray = registry.put(std::make_unique<SystemTrayService>(
        registry.find<SystemTray>(), settings, channel, [early](const QString &text) { early->show(text); },
        SystemTrayService::Connection{connection, &registry.get<VpnService>()}));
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
    auto &dio = superio::dioOf(registry);
    rpc::installResponseCache(dio);
    co_await dio.init(settings.store());
    auto *source = registry
                       .put(std::make_unique<AppInfoSourceHolder>(std::make_unique<FacilitiesAppInfoSource>(
                           registry.get<PackageInfo>(), registry.get<DeviceInfo>(), settings)))
                       ->source.get();
    auto *navigator = registry.put(std::make_unique<Navigator>(registry, routeTable(), routes::startup));
    auto *links = registry.put(std::make_unique<Links>(*navigator, registry.get<UrlLauncher>()));
    auto *firstScreen = registry.put(
        std::make_unique<FirstScreen>(*navigator, registry.get<SessionService>(), *source, startupDelay));
    auto *app = registry.put(std::make_unique<RavoApp>(settings, registry.find<DesktopColorScheme>()));
    auto *lifecycle = registry.put(std::make_unique<AppLifecycle>());
    setUpScreens(registry, engine, *navigator, *app, *links);

    QObject::connect(lifecycle, &AppLifecycle::resumed, firstScreen, &FirstScreen::resumed);
    auto &connection = registry.get<ConnectionService>();
    // In any state but disconnected nothing is called, so a connection begun before home came up
    // is not toggled.
    registry.put(std::make_unique<AutoConnect>(*navigator, settings, [&connection] {
        if (connection.state() == int(VpnService::ProxyState::disconnected))
            connection.toggle();
    }));

    // Last, since FirstScreen and AutoConnect must exist before the stack changes. AutoConnect
    // already watches here, but the start-up route is not home, so it keeps waiting.
    navigator->replaceAll(routes::startup);
}

QCoro::Task<> appMain(AppContext context)
{
    installLogFilter();
    // If this throws, the coroutine ends here and the view never gets its source, which is how a
    // failed start shows no screen.
    co_await startApp(context.registry, context.messenger, *context.view.engine(), context.startupDelay);
    context.view.setResizeMode(QQuickView::SizeRootObjectToView);
    // The one source of pause and resume: the window hidden (its close button hides it) or
    // minimised pauses the app, shown again resumes it.
    auto &lifecycle = context.registry.get<AppLifecycle>();
    QObject::connect(&context.view, &QWindow::visibilityChanged, &lifecycle, [&lifecycle](QWindow::Visibility visibility) {
        lifecycle.setForeground(visibility != QWindow::Hidden && visibility != QWindow::Minimized);
    });
    // Connection notices only while the window is out of sight or out of focus.
    QQuickView &view = context.view;
    // The lambda refers to the view itself, not to the context, which is gone once this coroutine
    // ends; the view must outlive the notices.
    context.registry.put(std::make_unique<ConnectionNotices>(
        context.registry.get<ConnectionService>(), context.registry.get<SettingService>(),
        context.registry.find<Notifications>(), [&view] { return view.isVisible() && view.isActive(); }));
    context.view.setSource(QUrl(QStringLiteral("qrc:/Ravo/qml/RavoApp.qml")));
    // frameSwapped comes from the render thread when the scene graph runs threaded, so the call is
    // queued to the thread of EarlyMessages. The signal repeats with each frame; the single shot
    // drops the connection after the first.
    QObject::connect(&context.view, &QQuickWindow::frameSwapped, &context.registry.get<EarlyMessages>(),
                     &EarlyMessages::screenShown, Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
}

} // namespace ravo

#include "entry.moc"
