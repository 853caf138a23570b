#pragma once
// The registry behind the screens an engine shows. Objects that QML creates itself (and
// the singletons it asks for) find their services through the engine they live in.
class QObject;
class QQmlEngine;

namespace ravo {

class Registry;

void attachRegistry(QQmlEngine &engine, Registry &registry);
// Throws std::logic_error when the engine has no registry attached.
Registry &registryOf(const QQmlEngine *engine);
// The registry of the engine that created `qmlObject` (from QQmlParserStatus::classBegin on).
Registry &registryOf(const QObject *qmlObject);

} // namespace ravo
