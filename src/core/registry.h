#pragma once
// Long-lived services and screen controllers, found by type. Services are registered
// once at start-up; controllers come and go with the route that bound them.
#include "util/app_api.h"
#include <QHash>
#include <QObject>

#include <functional>

#include <memory>
#include <stdexcept>

namespace ravo {

// Optional hooks of a registered object: onInit runs as soon as it is registered,
// onClose just before it is removed.
class RAVO_APP_API RegistryHooks
{
public:
    virtual ~RegistryHooks() = default;
    virtual void onInit() {}
    virtual void onClose() {}
};

// Owner of a registered object: the navigator entry id that bound it (0 for services),
// and whether it outlives that route.
struct RegistryScope
{
    quint64 routeId = 0;
    bool kept = true;
};

class RAVO_APP_API Registry : public QObject
{
    Q_OBJECT
public:
    using Scope = RegistryScope;

    explicit Registry(QObject *parent = nullptr);
    ~Registry() override;

    // Registers obj under its own type. If that type is taken, the existing object
    // stays and obj is dropped, unless the existing one belongs to a route that has
    // closed and waits for removal; then obj replaces it. Returns the registered object.
    QObject *put(std::unique_ptr<QObject> obj, Scope scope = {})
    {
        const QMetaObject *type = obj->metaObject();
        return put(std::move(obj), scope, type);
    }
    template<typename T>
    T *put(std::unique_ptr<T> obj, Scope scope = {})
    {
        return static_cast<T *>(put(std::unique_ptr<QObject>(obj.release()), scope, &T::staticMetaObject));
    }
    // Registers an implementation under the interface it is found by.
    template<typename Interface, typename T>
    Interface *putAs(std::unique_ptr<T> obj)
    {
        return static_cast<Interface *>(put(std::unique_ptr<QObject>(obj.release()), {}, &Interface::staticMetaObject));
    }

    template<typename T>
    T *find() const
    {
        return static_cast<T *>(find(&T::staticMetaObject));
    }
    // Like find, but an absent object is a programming error.
    template<typename T>
    T &get() const
    {
        if (T *obj = find<T>())
            return *obj;
        throw std::logic_error(std::string("not registered: ") + T::staticMetaObject.className());
    }

    template<typename T>
    bool remove()
    {
        return remove(&T::staticMetaObject);
    }
    // Removes every controller a route bound, kept ones too (the account they served is gone).
    void dropRouteScope();

    // Called by the navigator: the route is gone from the stack. Its unkept objects are
    // removed on the next event-loop turn (a new route may still replace them before).
    void routeClosed(quint64 routeId);

private:
    QObject *put(std::unique_ptr<QObject> obj, Scope scope, const QMetaObject *type);
    QObject *find(const QMetaObject *type) const;
    bool remove(const QMetaObject *type);

    struct Entry
    {
        std::unique_ptr<QObject> obj;
        Scope scope;
        bool routeClosed = false;
    };
    void destroy(Entry &entry);
    void removeClosed(quint64 routeId);
    void removeWhere(const std::function<bool(const Entry &)> &matches);

    QHash<const QMetaObject *, std::shared_ptr<Entry>> m_entries;
};

} // namespace ravo
