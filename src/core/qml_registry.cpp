/*
 * Ties a registry to a QML engine through a small link object parented to the engine.
 * attachRegistry must run before either lookup, because a lookup that finds no live link throws.
 */
#include "core/qml_registry.h"

#include "core/registry.h"

#include <QPointer>
#include <QQmlEngine>

#include <stdexcept>

namespace ravo {

namespace {

// A child of the engine, so the link lives exactly as long as the engine.
class RegistryLink : public QObject
{
    Q_OBJECT
public:
    RegistryLink(Registry &registry, QQmlEngine &engine) : QObject(&engine), registry(&registry) {}
    // Turns null if the registry dies before the engine, so registryOf throws instead of returning
    // a dangling reference.
    QPointer<Registry> registry;
};

} // namespace

void attachRegistry(QQmlEngine &engine, Registry &registry)
{
    // findChild returns one match, so a second link could leave lookups on the earlier registry.
    delete engine.findChild<RegistryLink *>(QString(), Qt::FindDirectChildrenOnly);
    new RegistryLink(registry, engine);
}

Registry &registryOf(const QQmlEngine *engine)
{
    const auto *link = engine ? engine->findChild<RegistryLink *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!link || !link->registry)
        throw std::logic_error("no registry attached to the QML engine");
    return *link->registry;
}

Registry &registryOf(const QObject *qmlObject)
{
    // qmlEngine gives null for an object that no QML engine created; the other overload then
    // throws.
    return registryOf(qmlEngine(qmlObject));
}

} // namespace ravo

#include "qml_registry.moc"
