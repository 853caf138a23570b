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
    Q_PROPERTY(int kind READ kindValue CONSTANT)
    Q_PROPERTY(QVariantMap params READ params CONSTANT)
    Q_PROPERTY(QVariantMap screenProps READ screenProps CONSTANT)
    Q_PROPERTY(QObject *payload READ payload CONSTANT)
    Q_PROPERTY(bool dismissible READ dismissible CONSTANT)
public:
    enum class Kind { Page, Dialog, Sheet };
    Q_ENUM(Kind)

    RouteEntry(quint64 id, QString name, QString screen, Kind kind, QObject *parent = nullptr);

    quint64 id() const { return m_id; }
    QString name() const { return m_name; }
    QString screen() const { return m_screen; }
    Kind kind() const { return m_kind; }
    int kindValue() const { return int(m_kind); }
    QVariantMap params() const { return m_params; }
    QVariantMap arguments() const { return m_arguments; }
    QVariantMap screenProps() const { return m_screenProps; }
    QObject *payload() const { return m_payload; }
    bool dismissible() const { return m_dismissible; }

    QString param(const QString &key, const QString &fallback = {}) const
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
    bool m_dismissible = true;
    bool m_finished = false;
};

struct RouteBinding
{
    QString controller; // class name of the controller the route creates
    bool kept = false;  // stays registered after the route closes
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
    Q_PROPERTY(QList<QObject *> stack READ stackObjects NOTIFY stackChanged)
    // The same entries as a model, for views that keep one delegate per entry.
    Q_PROPERTY(QAbstractListModel *stackModel READ stackModel CONSTANT)
    Q_PROPERTY(QString currentName READ currentNameText NOTIFY stackChanged)
public:
    using ControllerFactory = std::function<std::unique_ptr<QObject>(const RouteEntry &)>;

    Navigator(Registry &registry, std::vector<RouteDef> routes, QString unknownRoute, QObject *parent = nullptr);
    ~Navigator() override;

    // Makes a binding's controller constructible; routes whose controller has no
    // factory yet open without it.
    void registerFactory(const QString &controller, ControllerFactory factory);
    const std::vector<RouteDef> &routes() const { return m_routes; }

    // Pushes a route; completes with its result when it is popped.
    QCoro::Task<QVariant> open(QString path, QVariantMap params = {}, QVariantMap arguments = {});
    // Replaces the current route; completes when the new one is popped.
    QCoro::Task<QVariant> replace(QString path, QVariantMap params = {}, QVariantMap arguments = {});
    // Clears the stack, then pushes the route.
    void replaceAll(const QString &path, const QVariantMap &params = {}, const QVariantMap &arguments = {});
    // Pops the top entry with a result; false when the stack has one entry or none.
    Q_INVOKABLE bool back(const QVariant &result = {});
    // Pops entries from the top until the predicate holds for the top one.
    void popUntil(const std::function<bool(const RouteEntry &)> &keep);
    // Removes one entry wherever it is in the stack.
    void remove(RouteEntry *entry, const QVariant &result = {});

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
    void bindControllers(const RouteDef &route, const RouteEntry &entry);
    const RouteDef &resolve(const QString &path) const;
    QList<QObject *> stackObjects() const;
    QString currentNameText() const { return currentName().value_or(QString()); }

    Registry &m_registry;
    std::vector<RouteDef> m_routes;
    QString m_unknownRoute;
    QHash<QString, ControllerFactory> m_factories;
    RouteStack m_stack;
    quint64 m_nextId = 1;
};

// Waits until the entry leaves the stack and yields its result.
QCoro::Task<QVariant> waitForResult(RouteEntry *entry);

} // namespace ravo
