/*
 * Prepares a registry for running the app in a test. registerTestFacilities() comes first, because
 * useService() asks the registry for the folders to find the preferences file.
 */
#include "test_app.h"

#include "core/registry.h"
#include "platform/qt_facilities.h"
#include "platform/socket_icmp_ping.h"
#include "services/setting_service.h"
#include "test_facilities.h"
#include "wait.h"

namespace ravo::test {

RecordingLauncher *registerTestFacilities(Registry &registry, const QString &root, std::function<void()> onLaunch)
{
    registry.putAs<StandardFolders>(std::make_unique<TestFolders>(root));
    registry.putAs<DeviceInfo>(std::make_unique<TestDevice>());
    registry.putAs<PackageInfo>(std::make_unique<TestPackage>());
    auto launcher = std::make_unique<RecordingLauncher>(std::move(onLaunch));
    // The pointer is taken before the move, which leaves the unique_ptr empty; the registry then
    // owns the launcher.
    RecordingLauncher *recording = launcher.get();
    registry.putAs<UrlLauncher>(std::move(launcher));
    registry.putAs<Clipboard>(std::make_unique<QtClipboard>());
    // The share sheet is built on the registered clipboard, so that has to be in the registry
    // already.
    registry.putAs<ShareSheet>(std::make_unique<ClipboardShareSheet>(registry.get<Clipboard>()));
    registry.putAs<IcmpPing>(std::make_unique<SocketIcmpPing>());
    return recording;
}

void useService(Registry &registry, const QString &baseUrl, const QString &secureUrl)
{
    const QString preferences = registry.get<StandardFolders>().preferencesFile();
    auto settings = wait(SettingService::init(preferences));
    // Each write is waited for, so both finish before the function returns.
    wait(settings->setString(QStringLiteral("apis"), baseUrl));
    wait(settings->setString(QStringLiteral("secure_url"), secureUrl));
}

} // namespace ravo::test
