/*
 * Owns at most one object per meta-type and controls when it is torn down. Storing an object runs
 * its onInit, and each teardown goes through destroy, which runs onClose before deleting. Closing
 * a route only marks its unkept entries; a zero timer removes them later, which leaves time for
 * another route to put a new object of the same type.
 */
#include "core/registry.h"

#include <QTimer>

namespace ravo {

Registry::Registry(QObject *parent) : QObject(parent) {}

Registry::~Registry()
{
    for (auto &entry : m_entries)
        destroy(*entry);
}

QObject *Registry::put(std::unique_ptr<QObject> obj, Scope scope, const QMetaObject *type)
{
    if (const auto existing = m_entries.value(type)) {
        if (!existing->routeClosed)
            return existing->obj.get();
        remove(type);
    }
    auto entry = std::make_shared<Entry>(Entry{std::move(obj), scope});
    QObject *registered = entry->obj.get();
    // Inserted before onInit runs, so the hook can already find its own object through the
    // registry.
    m_entries.insert(type, entry);
    if (auto *hooks = dynamic_cast<RegistryHooks *>(registered))
        hooks->onInit();
    return registered;
}

QObject *Registry::find(const QMetaObject *type) const
{
    const auto entry = m_entries.value(type);
    return entry ? entry->obj.get() : nullptr;
}

bool Registry::remove(const QMetaObject *type)
{
    // Taken out of the map before onClose runs, so a hook that looks up its own type gets null.
    const auto entry = m_entries.take(type);
    if (!entry)
        return false;
    destroy(*entry);
    return true;
}

void Registry::destroy(Entry &entry)
{
    if (auto *hooks = dynamic_cast<RegistryHooks *>(entry.obj.get()))
        hooks->onClose();
    entry.obj.reset();
}

void Registry::routeClosed(quint64 routeId)
{
    bool any = false;
    for (auto &entry : m_entries) {
        if (entry->scope.routeId == routeId && !entry->scope.kept) {
            entry->routeClosed = true;
            any = true;
        }
    }
    if (any)
        QTimer::singleShot(0, this, [this, routeId] { removeClosed(routeId); });
}

void Registry::removeClosed(quint64 routeId)
{
    // Both tests matter: if route 5 closes and route 6 replaces its controller before the timer
    // fires, the entry now carries routeId 6 and an unset flag, so the removal for 5 passes it by.
    removeWhere([routeId](const Entry &entry) { return entry.scope.routeId == routeId && entry.routeClosed; });
}

void Registry::dropRouteScope()
{
    removeWhere([](const Entry &entry) { return entry.scope.routeId != 0; });
}

void Registry::removeWhere(const std::function<bool(const Entry &)> &matches)
{
    // The keys are collected first because remove changes the hash, which must not happen while it
    // is being iterated.
    QList<const QMetaObject *> types;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        if (matches(*it.value()))
            types << it.key();
    }
    for (const QMetaObject *type : types)
        remove(type);
}

} // namespace ravo
