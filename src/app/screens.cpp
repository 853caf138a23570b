#include "app/screens.h"

#include "app/dialog_host.h"
#include "app/image_cache.h"
#include "app/links.h"
#include "app/ravo_app.h"
#include "app/screen_helpers.h"
#include "app/theme/theme.h"
#include "app/update_checks.h"
#include "core/navigator.h"
#include "core/registry.h"
#include "platform/facilities.h"
#include "superio/superio.h"
#include "util/messenger.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QStandardPaths>

namespace ravo {

namespace {

template<typename T>
T *expose(Registry &registry, std::unique_ptr<T> object, const char *qmlName)
{
    T *registered = registry.put(std::move(object));
    qmlRegisterSingletonInstance("Ravo.Core", 1, 0, qmlName, registered);
    return registered;
}

// The screens are written for a Traditional Chinese face; where it is installed it
// becomes the default of every text. The icons come from the bundled Material font.
void useChineseFont()
{
    QFontDatabase::addApplicationFont(QStringLiteral(":/Ravo/fonts/MaterialIcons-Regular.ttf"));
    const QString family = Theme::fontFamily();
    if (!QFontDatabase::families().contains(family))
        return;
    QFont font = QGuiApplication::font();
    font.setFamily(family);
    QGuiApplication::setFont(font);
}

QString imageCacheFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(QStringLiteral("images"));
}

} // namespace

Controllers::Controllers(Registry &registry, QObject *parent) : QObject(parent), m_registry(registry) {}

QObject *Controllers::get(const QString &className) const
{
    // Registered under the class name with its namespace.
    QObject *controller = m_registry.find(className);
    if (!controller && !className.contains(u':'))
        controller = m_registry.find(QStringLiteral("ravo::") + className);
    if (controller)
        QQmlEngine::setObjectOwnership(controller, QQmlEngine::CppOwnership);
    return controller;
}

void setUpScreens(Registry &registry, QQmlEngine &engine, Navigator &navigator, RavoApp &app, Links &links)
{
    engine.addImportPath(QStringLiteral("qrc:/"));
    useChineseFont();
    expose(registry, std::make_unique<NavigatorDialogHost>(navigator), "Dialogs");
    expose(registry, std::make_unique<Messenger>(), "Messenger");
    expose(registry, std::make_unique<Theme>(app), "Theme");
    auto *helpers = expose(registry, std::make_unique<ScreenHelpers>(links, registry.get<Clipboard>()), "Ui");
    installScreenUpdateCheck(registry, navigator, *helpers);
    expose(registry, std::make_unique<Controllers>(registry), "Controllers");
    registry.put(std::make_unique<ImageCache>(imageCacheFolder(), [](QString url) {
        return superio::Superio::instance().wrap(std::move(url));
    }));
    qmlRegisterType<CachedImageSource>("Ravo.Core", 1, 0, "CachedImageSource");
}

} // namespace ravo
