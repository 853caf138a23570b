#pragma once
#include "core/navigator.h"

namespace ravo {

// Every route of the app, in order; "/startup" is also the page for unknown paths.
std::vector<RouteDef> routeTable();
inline const QString startupRoute = QStringLiteral("/startup");

} // namespace ravo
