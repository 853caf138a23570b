#pragma once
// What the screens reach from QML besides their controllers: the theme, messages and
// dialogs, helpers and cached images, registered for the QML singletons of src/app/qml_types.h.
class QQmlEngine;

namespace ravo {

class Links;
class Navigator;
class RavoApp;
class Registry;

void setUpScreens(Registry &registry, QQmlEngine &engine, Navigator &navigator, RavoApp &app, Links &links);

} // namespace ravo
