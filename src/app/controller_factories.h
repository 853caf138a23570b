#pragma once
// The controllers the route table binds, made when their route opens.
namespace ravo {

class Navigator;
class Registry;

void registerControllerFactories(Registry &registry, Navigator &navigator);

} // namespace ravo
