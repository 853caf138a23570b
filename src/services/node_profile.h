#pragma once
// A node's connection profile from the service (nodes.acquire), as the connect button and
// the network test ask for it: inside the session guard, with the user told why when the
// service refuses or the network fails.
#include "models/node.h"
#include "models/node_access.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace ravo {

class Registry;

// None after a failure that has been shown ("無法連線，請檢查套餐權益" for -403,
// "線路不可用，請切換至其他線路" for -404, the service-error message for other codes, the
// network notice with "診斷" for transport failures) or after an expired session (signed
// out). Other failures pass on.
QCoro::Task<std::optional<models::NodeAccess>> requestNodeProfile(Registry &registry, models::Node node);

} // namespace ravo
