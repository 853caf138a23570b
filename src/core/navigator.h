#pragma once
// The one stack of routes: pages, dialogs and sheets. QML only renders it, so navigation
// rules are tested without any screen.
#include "core/route_stack.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ravo {

class Registry;

class RouteEntry : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString screen READ screen CONSTANT)
    Q_PROPERTY(Kind kind READ kind CONSTANT)
    Q_PROPERTY(QVariantMap params READ params CONSTANT)
    Q_PROPERTY(QVariantMap screenProps READ screenProps CONSTANT)
    Q_PROPERTY(QObject *payload READ payload CONSTANT)
    Q_PROPERTY(bool dismissible READ dismissible CONSTANT)
    // The controller the route hands its page (the last of its bindings), or null.
    Q_PROPERTY(QObject *controller READ controller CONSTANT)
public:
    enum class Kind { Page, Dialog, Sheet };
    Q_ENUM(Kind)

    RouteEntry(quint64 id, QString name, QString screen, Kind kind, QObject *parent = nullptr);

    quint64 id() const { return m_id; }
    QString name() const { return m_name; }
    QString screen() const { return m_screen; }
    Kind kind() const { return m_kind; }
    QVariantMap params() const { return m_params; }
    QVariantMap arguments() const { return m_arguments; }
    QVariantMap screenProps() const { return m_screenProps; }
    QObject *payload() const { return m_payload; }
    bool dismissible() const { return m_dismissible; }
    QObject *controller() const { return m_controller; }

    Q_INVOKABLE QString param(const QString &key, const QString &fallback = {}) const
    {
        return m_params.value(key, fallback).toString();
    }

signals:
    // Emitted once when the entry leaves the stack; an invalid value means no result.
    void finished(const QVariant &result);

private:
    friend class Navigator;
    quint64 m_id;
    QString m_name;
    QString m_screen;
    Kind m_kind;
    QVariantMap m_params;
    QVariantMap m_arguments;
    QVariantMap m_screenProps;
    QObject *m_payload = nullptr;
    QObject *m_controller = nullptr;
    bool m_dismissible = true;
    bool m_finished = false;
};

// A controller a route creates when it opens. Bindings are built in order, so a factory
// may use the controllers listed before it; the last one is handed to the page.
struct RouteBinding
{
    using Factory = std::function<std::unique_ptr<QObject>(Registry &, const RouteEntry &)>;
    Factory make;
    bool kept = false; // stays registered after the route closes, until the route scope is dropped
};

// The binding of a controller built by `make`, or from the registry alone.
template<class Controller>
RouteBinding bindController(bool kept,
                            std::function<std::unique_ptr<Controller>(Registry &, const RouteEntry &)> make)
{
    return RouteBinding{[make = std::move(make)](Registry &registry, const RouteEntry &entry) {
                            return std::unique_ptr<QObject>(make(registry, entry));
                        },
                        kept};
}
template<class Controller>
RouteBinding bindController(bool kept)
{
    return bindController<Controller>(
        kept, [](Registry &registry, const RouteEntry &) { return std::make_unique<Controller>(registry); });
}

// A controller that decides itself when its page may close on a back request (it has a
// job to stop first); it closes the page later with Navigator::remove.
class BackInterceptor
{
public:
    virtual ~BackInterceptor() = default;
    // True when it took the request over.
    virtual bool interceptBack() = 0;
};

struct RouteDef
{
    QString path;
    QString screen; // QML component name
    std::vector<RouteBinding> bindings;
    QVariantMap screenProps; // fixed inputs of the screen (title, content asset ...)
};

class Navigator : public QObject
{
    Q_OBJECT
    // The entries bottom to top, for scripts.
    Q_PROPERTY(QVariantList stack READ stackObjects NOTIFY stackChanged)
    // The same entries as a model, for views that keep one delegate per entry.
    Q_PROPERTY(QAbstractListModel *stackModel READ stackModel CONSTANT)
    Q_PROPERTY(QString currentName READ currentNameText NOTIFY stackChanged)
public:
    Navigator(Registry &registry, std::vector<RouteDef> routes, QString unknownRoute, QObject *parent = nullptr);
    ~Navigator() override;

    const std::vector<RouteDef> &routes() const { return m_routes; }

    // Pushes a route; completes with its result when it is popped.
    QCoro::Task<QVariant> open(QString path, QVariantMap params = {}, QVariantMap arguments = {});
    // Replaces the current route; completes when the new one is popped.
    QCoro::Task<QVariant> replace(QString path, QVariantMap params = {}, QVariantMap arguments = {});
    // Clears the stack, then pushes the route.
    void replaceAll(const QString &path, const QVariantMap &params = {}, const QVariantMap &arguments = {});
    // Pops the top entry with a result; false when the stack has one entry or none. A
    // controller of the top entry that is a BackInterceptor may take the request over.
    Q_INVOKABLE bool back(const QVariant &result = {});
    // Pops entries from the top until the predicate holds for the top one.
    void popUntil(const std::function<bool(const RouteEntry &)> &keep);
    // Removes one entry wherever it is in the stack.
    void remove(RouteEntry *entry, const QVariant &result = {});
    // Removes the entry whose page `controller` serves, if it is still in the stack.
    void removePageOf(const QObject *controller);

    // Opens a dialog or sheet as a route named `name` (absent name: an unnamed route).
    QCoro::Task<QVariant> openDialog(std::optional<QString> name, QString screen, QObject *payload,
                                     RouteEntry::Kind kind = RouteEntry::Kind::Dialog, bool dismissible = true);

    // For screens: open a route without waiting for it.
    Q_INVOKABLE void go(const QString &path, const QVariantMap &params = {});

    RouteEntry *current() const { return stack().empty() ? nullptr : stack().back(); }
    std::optional<QString> currentName() const;
    const std::vector<RouteEntry *> &stack() const { return m_stack.entries(); }
    QAbstractListModel *stackModel() { return &m_stack; }

signals:
    void stackChanged();

private:
    RouteEntry *push(const QString &path, const QVariantMap &params, const QVariantMap &arguments);
    void pop(RouteEntry *entry, const QVariant &result);
    static void finish(RouteEntry &entry, const QVariant &result);
    void bindControllers(const RouteDef &route, RouteEntry &entry);
    const RouteDef &resolve(const QString &path) const;
    QVariantList stackObjects() const;
    QString currentNameText() const { return currentName().value_or(QString()); }

    Registry &m_registry;
    std::vector<RouteDef> m_routes;
    QString m_unknownRoute;
    RouteStack m_stack;
    quint64 m_nextId = 1;
};

// Waits until the entry leaves the stack and yields its result.
QCoro::Task<QVariant> waitForResult(RouteEntry *entry);

} // namespace ravo
