#pragma once
class QWindow;

namespace ravo {
class Registry;
// Registers the platform facilities ("plug-ins") App finds by interface.
void registerPlugins(Registry &registry, QWindow &mainWindow);
} // namespace ravo
