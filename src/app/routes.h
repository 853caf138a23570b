#pragma once
#include "core/navigator.h"

namespace ravo {

// Every route of the app, in order, with the controllers each one binds; routes::startup
// is also the page for unknown paths.
std::vector<RouteDef> routeTable();

} // namespace ravo
