/*
 * Fills the registry with one implementation per facility interface, so that callers need not know
 * the platform. The macOS branch differs in the colour scheme and the login entry, and
 * Notifications are registered only in the other branch.
 */
#include "plugins.h"

#include "core/registry.h"
#include "platform/login_items.h"
#include "platform/qt_facilities.h"
#ifdef Q_OS_MACOS
#include "platform/palette_color_scheme.h"
#else
#include "platform/freedesktop_notifications.h"
#include "platform/portal_color_scheme.h"
#endif
#include "platform/socket_icmp_ping.h"
#include "qt_system_tray.h"

#include <QCoreApplication>

namespace ravo {

void registerPlugins(Registry &registry, QWindow &mainWindow)
{
    registry.putAs<DeviceInfo>(std::make_unique<QtDeviceInfo>());
    registry.putAs<PackageInfo>(std::make_unique<QtPackageInfo>());
    registry.putAs<StandardFolders>(std::make_unique<QtStandardFolders>());
    registry.putAs<UrlLauncher>(std::make_unique<QtUrlLauncher>());
    registry.putAs<Clipboard>(std::make_unique<QtClipboard>());
    // The clipboard must be registered by now, since the share sheet is built from the registry's
    // entry.
    registry.putAs<ShareSheet>(std::make_unique<ClipboardShareSheet>(registry.get<Clipboard>()));
    registry.putAs<IcmpPing>(std::make_unique<SocketIcmpPing>());
    // Outside macOS, HostApp::start() casts this entry back to QtSystemTray to ask iconShown();
    // with another class here the window would have no way back.
    registry.putAs<SystemTray>(std::make_unique<QtSystemTray>(mainWindow));
    const QString program = QCoreApplication::applicationFilePath();
#ifdef Q_OS_MACOS
    registry.putAs<DesktopColorScheme>(std::make_unique<PaletteColorScheme>());
    registry.putAs<LoginItem>(std::make_unique<LaunchAgent>(program));
#else
    registry.putAs<DesktopColorScheme>(std::make_unique<PortalColorScheme>());
    registry.putAs<LoginItem>(std::make_unique<XdgAutostartEntry>(program));
    registry.putAs<Notifications>(std::make_unique<FreedesktopNotifications>());
#endif
}

} // namespace ravo
