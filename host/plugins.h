#pragma once
namespace ravo {
class Registry;
// Registers the platform facilities ("plug-ins") App finds by interface.
void registerPlugins(Registry &registry);
} // namespace ravo
