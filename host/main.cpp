// RavoVPN: owns the application object and the window, installs the proxy helper when
// it is missing, registers the platform facilities and hands the window to App.
#include "helper_installer.h"
#include "host_controller.h"
#include "main_window.h"
#include "plugins.h"

#include "app/entry.h"
#include "core/registry.h"
#include "platform/method_channel.h"
#include "util/spawn.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QQuickStyle>

namespace {

// The folder holding the bundled resources (install_helper.sh, the PAC template ...).
QString resourceFolder()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("resources"));
}

QCoro::Task<> start(ravo::MainWindow &window, ravo::Registry &registry, ravo::ChannelMessenger &messenger)
{
    const ravo::HelperInstaller installer(ravo::HelperInstaller::defaultHelperPath(),
                                          QDir(resourceFolder()).filePath(QStringLiteral("install_helper.sh")));
    co_await installer.installIfMissing();
    ravo::registerPlugins(registry, window);
    window.show();
    try {
        co_await ravo::appMain({window, registry, messenger});
    } catch (const std::exception &e) {
        qCritical("App failed to start: %s", e.what());
        QCoreApplication::exit(1);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("RavoVPN"));
    QApplication::setOrganizationName(QStringLiteral("Ravo"));
    QApplication::setApplicationVersion(QStringLiteral(RAVO_VERSION));
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::HongKong));
    QQuickStyle::setStyle(QStringLiteral("Material"));

    ravo::ChannelMessenger messenger;
    ravo::Registry registry;
    ravo::MainWindow window;
    ravo::HostController controller(messenger, resourceFolder(), window);
    window.setController(&controller);
    ravo::QuitInterceptor interceptor(controller, window);
    app.installEventFilter(&interceptor);

    ravo::spawn(start(window, registry, messenger), QStringLiteral("host start"));
    return app.exec();
}
