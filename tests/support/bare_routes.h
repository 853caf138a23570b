#pragma once
// The app's routes without their controllers, for tests of navigation alone (no services).
#include "app/routes.h"

namespace ravo::test {

inline std::vector<RouteDef> bareRouteTable()
{
    std::vector<RouteDef> routes = routeTable();
    for (RouteDef &route : routes)
        route.bindings.clear();
    return routes;
}

} // namespace ravo::test
