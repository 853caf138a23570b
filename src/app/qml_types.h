#pragma once
// What the screens see of the app beyond the controllers: the app-wide objects as QML
// singletons of the Ravo module, each taken from the engine's registry, and the few types
// QML creates or names. Declared here, at the top, so the lower layers stay free of QML.
#include "app/dialog_host.h"
#include "app/first_screen.h"
#include "app/image_cache.h"
#include "app/logo_item.h"
#include "app/qr_code_item.h"
#include "app/ravo_app.h"
#include "app/screen_helpers.h"
#include "app/theme/theme.h"
#include "core/navigator.h"
#include "core/qml_registry.h"
#include "core/registry.h"
#include "services/links.h"
#include "util/messenger.h"

#include <QQmlEngine>
#include <QtQmlIntegration/qqmlintegration.h>

namespace ravo::qml {

// The registered object, owned by the registry and never by the engine; null (an error
// the engine reports on the page that asked) when the app did not register one.
template<class T>
T *registered(QQmlEngine *engine)
{
    T *object = registryOf(engine).find<T>();
    if (object)
        QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
    return object;
}

struct NavigatorSingleton
{
    Q_GADGET
    QML_FOREIGN(ravo::Navigator)
    QML_NAMED_ELEMENT(Navigator)
    QML_SINGLETON
public:
    static Navigator *create(QQmlEngine *engine, QJSEngine *) { return registered<Navigator>(engine); }
};

struct LinksSingleton
{
    Q_GADGET
    QML_FOREIGN(ravo::Links)
    QML_NAMED_ELEMENT(Links)
    QML_SINGLETON
public:
    static Links *create(QQmlEngine *engine, QJSEngine *) { return registered<Links>(engine); }
};

struct FirstScreenSingleton
{
    Q_GADGET
    QML_FOREIGN(ravo::FirstScreen)
    QML_NAMED_ELEMENT(FirstScreen)
    QML_SINGLETON
public:
    static FirstScreen *create(QQmlEngine *engine, QJSEngine *) { return registered<FirstScreen>(engine); }
};

struct AppSingleton
{
    Q_GADGET
    QML_FOREIGN(ravo::RavoApp)
    QML_NAMED_ELEMENT(App)
    QML_SINGLETON
public:
    static RavoApp *create(QQmlEngine *engine, QJSEngine *) { return registered<RavoApp>(engine); }
};

struct DialogsSingleton
{
    Q_GADGET
    QML_FOREIGN(ravo::NavigatorDialogHost)
    QML_NAMED_ELEMENT(Dialogs)
    QML_SINGLETON
public:
    static NavigatorDialogHost *create(QQmlEngine *engine, QJSEngine *)
    {
        return registered<NavigatorDialogHost>(engine);
    }
};

struct MessengerSingleton
{
    Q_GADGET
    QML_FOREIGN(ravo::Messenger)
    QML_NAMED_ELEMENT(Messenger)
    QML_SINGLETON
public:
    static Messenger *create(QQmlEngine *engine, QJSEngine *) { return registered<Messenger>(engine); }
};

struct ThemeSingleton
{
    Q_GADGET
    QML_FOREIGN(ravo::Theme)
    QML_NAMED_ELEMENT(Theme)
    QML_SINGLETON
public:
    static Theme *create(QQmlEngine *engine, QJSEngine *) { return registered<Theme>(engine); }
};

struct UiSingleton
{
    Q_GADGET
    QML_FOREIGN(ravo::ScreenHelpers)
    QML_NAMED_ELEMENT(Ui)
    QML_SINGLETON
public:
    static ScreenHelpers *create(QQmlEngine *engine, QJSEngine *) { return registered<ScreenHelpers>(engine); }
};

struct CachedImageSourceType
{
    Q_GADGET
    QML_FOREIGN(ravo::CachedImageSource)
    QML_NAMED_ELEMENT(CachedImageSource)
};

struct LogoType
{
    Q_GADGET
    QML_FOREIGN(ravo::LogoItem)
    QML_NAMED_ELEMENT(AppLogoImage)
};

struct QrCodeType
{
    Q_GADGET
    QML_FOREIGN(ravo::QrCodeItem)
    QML_NAMED_ELEMENT(QrCode)
};

// A stack entry as the page host and the pages read it (RouteEntry.Dialog ...).
struct RouteEntryType
{
    Q_GADGET
    QML_FOREIGN(ravo::RouteEntry)
    QML_NAMED_ELEMENT(RouteEntry)
    QML_UNCREATABLE("entries are made by the navigator")
};

} // namespace ravo::qml
