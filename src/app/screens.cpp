/*
 * Prepares the engine and fills the registry with the objects the screens use. It reads Clipboard
 * from the registry on the way, so that must be registered beforehand, and the fonts need a
 * running QGuiApplication.
 */
#include "app/screens.h"

#include "app/dialog_host.h"
#include "app/image_cache.h"
#include "app/ravo_app.h"
#include "app/screen_helpers.h"
#include "app/text_faces.h"
#include "app/theme/theme.h"
#include "app/update_checks.h"
#include "core/navigator.h"
#include "core/qml_registry.h"
#include "core/registry.h"
#include "core/route_names.h"
#include "services/links.h"
#include "platform/facilities.h"
#include "superio/superio.h"
#include "superio/transport.h"
#include "util/messenger.h"

#include <QDir>
#include <QQmlEngine>
#include <QStandardPaths>

// Ravo.Controllers is a static QML module; taking the address of its registration links it in.
void qml_register_types_Ravo_Controllers();

namespace ravo {

namespace {

QString imageCacheFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(QStringLiteral("images"));
}

} // namespace

void setUpScreens(Registry &registry, QQmlEngine &engine, Navigator &navigator, RavoApp &app, Links &links)
{
    // The volatile variable keeps the compiler from dropping the otherwise unused address, and
    // with it the reference that links the module in.
    volatile auto controllerTypes = &qml_register_types_Ravo_Controllers;
    Q_UNUSED(controllerTypes);
    engine.addImportPath(QStringLiteral("qrc:/"));
    attachRegistry(engine, registry);
    TextFaces::install();
    registry.put(std::make_unique<NavigatorDialogHost>(navigator));
    registry.put(std::make_unique<Messenger>(routes::diagnose));
    registry.put(std::make_unique<Theme>(app));
    auto *helpers = registry.put(std::make_unique<ScreenHelpers>(links, registry.get<Clipboard>()));
    installScreenUpdateCheck(registry, navigator, *helpers);
    // Transport is looked up whenever a URL is wrapped, not during this setup. The lambda holds
    // the registry by reference, so the registry must outlive its last call.
    registry.put(std::make_unique<ImageCache>(imageCacheFolder(), [&registry](QString url) {
        return registry.get<superio::Transport>().superio().wrap(std::move(url));
    }));
}

} // namespace ravo
