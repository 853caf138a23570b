/*
 * Keeps pages, dialogs and sheets on one stack and turns the removal of an entry into the result
 * its opener awaits. Opening appends an entry and suspends on its finished signal. Outside the
 * destructor, removals go through pop, which updates the stack and the registry, emits that signal
 * and queues the deletion. The entry's id links it to the controllers the registry holds for it.
 */
#include "core/navigator.h"

#include "core/registry.h"

#include <QCoroSignal>
#include <QPointer>

#include <algorithm>
#include <utility>

namespace ravo {

RouteEntry::RouteEntry(quint64 id, QString name, QString screen, Kind kind, QObject *parent)
    : QObject(parent), m_id(id), m_name(std::move(name)), m_screen(std::move(screen)), m_kind(kind)
{
}

Navigator::Navigator(Registry &registry, std::vector<RouteDef> routes, QString unknownRoute, QObject *parent)
    : QObject(parent), m_registry(registry), m_routes(std::move(routes)), m_unknownRoute(std::move(unknownRoute))
{
}

Navigator::~Navigator()
{
    // Whoever still waits for a route hears "no result", as after a dismissal, and ends. The
    // wait resumes through a queued call on the entry, so the entry goes after it.
    for (RouteEntry *entry : stack()) {
        // Detached first, because the QObject destructor deletes remaining children at once, and
        // the queued resumption would go with them.
        entry->setParent(nullptr);
        finish(*entry, {});
        entry->deleteLater();
    }
}

// An unlisted path yields the unknown route, so the entry carries that route's name and not the
// requested one. The unknown route must itself be in the table: the assert is absent from release
// builds.
const RouteDef &Navigator::resolve(const QString &path) const
{
    auto byPath = [](const QString &wanted) {
        return [&wanted](const RouteDef &route) { return route.path == wanted; };
    };
    auto it = std::find_if(m_routes.cbegin(), m_routes.cend(), byPath(path));
    if (it == m_routes.cend())
        it = std::find_if(m_routes.cbegin(), m_routes.cend(), byPath(m_unknownRoute));
    Q_ASSERT(it != m_routes.cend());
    return *it;
}

RouteEntry *Navigator::push(const QString &path, const QVariantMap &params, const QVariantMap &arguments)
{
    const RouteDef &route = resolve(path);
    // Parented so that the screens' JavaScript never takes the entry over (and frees it).
    auto *entry = new RouteEntry(m_nextId++, route.path, route.screen, RouteEntry::Kind::Page, this);
    entry->m_params = params;
    entry->m_arguments = arguments;
    entry->m_screenProps = route.screenProps;
    // Runs after the params and arguments are set, since factories receive the entry, and before
    // the append, since views read the controller as a constant property.
    bindControllers(route, *entry);
    m_stack.append(entry);
    emit stackChanged();
    return entry;
}

// Each pass overwrites m_controller, so the last binding's object remains, or null without
// bindings. The factory runs even when the registry then keeps an existing object and drops the
// new one.
void Navigator::bindControllers(const RouteDef &route, RouteEntry &entry)
{
    // A kept controller still registered from an earlier visit is the one the page gets.
    for (const RouteBinding &binding : route.bindings)
        entry.m_controller = m_registry.put(binding.make(m_registry, entry), Registry::Scope{entry.id(), binding.kept});
}

// An entry that is not on the stack is ignored. The stack and registry are updated before the
// result goes out, so whoever receives it sees the route already gone.
void Navigator::pop(RouteEntry *entry, const QVariant &result)
{
    if (!m_stack.remove(entry))
        return;
    m_registry.routeClosed(entry->id());
    emit stackChanged();
    finish(*entry, result);
    // Those waiting for the result resume through a queued call on the entry; deleting it
    // first would drop that call (screens flush deferred deletes at any time), so the
    // deletion queues up behind it.
    QMetaObject::invokeMethod(entry, &QObject::deleteLater, Qt::QueuedConnection);
}

void Navigator::finish(RouteEntry &entry, const QVariant &result)
{
    // The flag is set before the signal goes out, so a nested call from a slot does nothing.
    if (std::exchange(entry.m_finished, true))
        return;
    emit entry.finished(result);
}

// Only a signal emitted after this call is heard, so it has to start while the entry is still on
// the stack.
QCoro::Task<QVariant> waitForResult(RouteEntry *entry)
{
    const auto result = co_await qCoro(entry, &RouteEntry::finished);
    co_return result;
}

QCoro::Task<QVariant> Navigator::open(QString path, QVariantMap params, QVariantMap arguments)
{
    RouteEntry *entry = push(path, params, arguments);
    co_return co_await waitForResult(entry);
}

QCoro::Task<QVariant> Navigator::replace(QString path, QVariantMap params, QVariantMap arguments)
{
    // Popping first marks the old route's controllers as closed, so a new route binding the same
    // type gets a fresh one, unless it was kept. The old opener receives an invalid value.
    if (RouteEntry *top = current())
        pop(top, {});
    co_return co_await open(std::move(path), std::move(params), std::move(arguments));
}

void Navigator::replaceAll(const QString &path, const QVariantMap &params, const QVariantMap &arguments)
{
    while (RouteEntry *top = current())
        pop(top, {});
    push(path, params, arguments);
}

// True means the request was handled, not that the page is gone: an interceptor may leave it open
// and remove it later. The last entry is never popped here.
bool Navigator::back(const QVariant &result)
{
    if (stack().size() < 2)
        return false;
    RouteEntry *top = stack().back();
    if (auto *interceptor = dynamic_cast<BackInterceptor *>(top->controller()); interceptor && interceptor->interceptBack())
        return true;
    pop(top, result);
    return true;
}

// The bottom entry stays even if the predicate rejects it: with three entries and no match, two
// are popped and the first remains.
void Navigator::popUntil(const std::function<bool(const RouteEntry &)> &keep)
{
    while (stack().size() > 1 && !keep(*stack().back()))
        pop(stack().back(), {});
}

void Navigator::removePageOf(const QObject *controller)
{
    for (RouteEntry *entry : stack()) {
        if (entry->controller() == controller) {
            remove(entry);
            // Stops at once, because the removal changes the vector this loop walks.
            return;
        }
    }
}

void Navigator::remove(RouteEntry *entry, const QVariant &result)
{
    pop(entry, result);
}

QCoro::Task<QVariant> Navigator::openDialog(std::optional<QString> name, QString screen, QObject *payload,
                                            RouteEntry::Kind kind, bool dismissible)
{
    auto *entry = new RouteEntry(m_nextId++, name.value_or(QString()), std::move(screen), kind, this);
    entry->m_payload = payload;
    entry->m_dismissible = dismissible;
    // The entry stores an absent name as an empty string, so this property keeps the difference
    // for currentName.
    entry->setProperty("hasName", name.has_value());
    m_stack.append(entry);
    emit stackChanged();
    co_return co_await waitForResult(entry);
}

void Navigator::go(const QString &path, const QVariantMap &params)
{
    push(path, params, {});
}

// An unnamed dialog or sheet on top gives no name; the page beneath it is not consulted.
std::optional<QString> Navigator::currentName() const
{
    const RouteEntry *top = current();
    if (!top || (top->kind() != RouteEntry::Kind::Page && !top->property("hasName").toBool()))
        return std::nullopt;
    return top->name();
}

QVariantList Navigator::stackObjects() const
{
    QVariantList entries;
    for (RouteEntry *entry : stack())
        entries << QVariant::fromValue(static_cast<QObject *>(entry));
    return entries;
}

} // namespace ravo
