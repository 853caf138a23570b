#pragma once
// What the screens reach from QML besides the navigator: the theme, messages and dialogs,
// helpers, cached images, and the controllers of the routes.
#include <QObject>

class QQmlEngine;

namespace ravo {

class Links;
class Navigator;
class RavoApp;
class Registry;

void setUpScreens(Registry &registry, QQmlEngine &engine, Navigator &navigator, RavoApp &app, Links &links);

// Controllers for QML: looked up by class name, owned by the registry.
class Controllers : public QObject
{
    Q_OBJECT
public:
    explicit Controllers(Registry &registry, QObject *parent = nullptr);
    // The registered controller (or service) of that class, or null.
    Q_INVOKABLE QObject *get(const QString &className) const;

private:
    Registry &m_registry;
};

} // namespace ravo
