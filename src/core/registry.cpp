#include "core/registry.h"

#include <QTimer>

namespace ravo {

Registry::Registry(QObject *parent) : QObject(parent) {}

Registry::~Registry()
{
    for (auto &entry : m_entries)
        destroy(*entry);
}

QObject *Registry::put(std::unique_ptr<QObject> obj, Scope scope, QString name)
{
    if (name.isEmpty())
        name = QLatin1String(obj->metaObject()->className());
    if (const auto existing = m_entries.value(name)) {
        if (!existing->routeClosed)
            return existing->obj.get();
        remove(name);
    }
    auto entry = std::make_shared<Entry>(Entry{std::move(obj), scope});
    QObject *registered = entry->obj.get();
    m_entries.insert(name, entry);
    if (auto *hooks = dynamic_cast<RegistryHooks *>(registered))
        hooks->onInit();
    return registered;
}

QObject *Registry::find(const QString &className) const
{
    const auto entry = m_entries.value(className);
    return entry ? entry->obj.get() : nullptr;
}

bool Registry::remove(const QString &className)
{
    const auto entry = m_entries.take(className);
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
    QStringList names;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        if (it.value()->scope.routeId == routeId && it.value()->routeClosed)
            names << it.key();
    }
    for (const QString &name : names)
        remove(name);
}

} // namespace ravo
