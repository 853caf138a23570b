#include "host_app.h"

#include "helper_installer.h"
#include "plugins.h"
#include "qt_system_tray.h"

#include "app/entry.h"
#include "util/logger.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QQuickStyle>
#include <QSystemTrayIcon>

namespace ravo {

void HostApp::configureApplication()
{
    QApplication::setApplicationName(QStringLiteral("RavoVPN"));
    QApplication::setOrganizationName(QStringLiteral("Ravo"));
    QApplication::setApplicationVersion(QStringLiteral(RAVO_VERSION));
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::HongKong));
    QQuickStyle::setStyle(QStringLiteral("Material"));
}

// Members are initialised in the order of their declaration, so m_resources is already filled when
// the controller is given it, and the messenger and window exist by then.
HostApp::HostApp(QString resources)
    : m_resources(std::move(resources)), m_controller(m_messenger, m_resources, m_window),
      m_interceptor(m_controller, m_window)
{
    // Started before the helper installation, so the logged first-frame time includes it.
    m_launched.start();
    m_window.setController(&m_controller);
    qApp->installEventFilter(&m_interceptor);
}

QCoro::Task<> HostApp::start(std::chrono::milliseconds startupDelay, bool atLogin)
{
    const HelperInstaller installer(HelperInstaller::defaultHelperPath(),
                                    QDir(m_resources).filePath(QStringLiteral("install_helper.sh")));
    co_await installer.installIfMissing();
    registerPlugins(m_registry, m_window);
    // The close button hides the window only while something brings it back.
#ifdef Q_OS_MACOS
    m_window.setWayBack([] { return true; }); // the Dock icon reopens the window
#else
    if (auto *tray = qobject_cast<QtSystemTray *>(m_registry.find<SystemTray>()))
        m_window.setWayBack([tray] { return tray->iconShown(); });
#endif
    if (!atLogin || !QSystemTrayIcon::isSystemTrayAvailable())
        m_window.show();
    try {
        co_await appMain({m_window, m_registry, m_messenger, startupDelay});
        logFirstFrame();
    } catch (const std::exception &e) {
        qCritical("App failed to start: %s", e.what());
        QCoreApplication::exit(1);
    }
}

// Called once appMain has completed, so it times the next frame swapped after that.
void HostApp::logFirstFrame()
{
    // How long a user waits for the first screen, for start-up tuning. The render thread may
    // swap again before a queued call arrives: the connection ends at the first signal.
    QObject::connect(
        &m_window, &QQuickWindow::frameSwapped, &m_window,
        [this] { qCInfo(lcApp) << "first frame" << m_launched.elapsed() << "ms after launch"; },
        Qt::SingleShotConnection);
}

} // namespace ravo
