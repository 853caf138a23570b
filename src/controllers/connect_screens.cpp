/*
 * Hands the nodes controller to the navigator as a route factory and three helper types to QML,
 * and keeps a pointer to the registry for the objects QML constructs by itself.
 * registerConnectScreens has to run before screensRegistry, which throws std::logic_error until
 * then.
 */
#include "controllers/connect_screens.h"

#include "controllers/banner_feed.h"
#include "controllers/connect_screen.h"
#include "controllers/latency_probe.h"
#include "controllers/nodes_controller.h"
#include "core/navigator.h"
#include "core/registry.h"

#include <QQmlEngine>

#include <stdexcept>

namespace ravo {

namespace {
Registry *installed = nullptr;
const char *uri = "Ravo.Connect";
} // namespace

void registerConnectScreens(Registry &registry, Navigator &navigator)
{
    // Only the address is kept, and the route factory captures the same reference, so the registry
    // must outlive both.
    installed = &registry;
    navigator.registerFactory(QStringLiteral("NodesController"), [&registry](const RouteEntry &) {
        return std::make_unique<NodesController>(registry);
    });
    qmlRegisterType<ConnectScreen>(uri, 1, 0, "ConnectScreen");
    qmlRegisterType<BannerFeed>(uri, 1, 0, "BannerFeed");
    qmlRegisterType<LatencyProbe>(uri, 1, 0, "LatencyProbe");
    qmlRegisterUncreatableType<NodesController>(uri, 1, 0, "NodesController",
                                                QStringLiteral("registered by the /nodes route"));
}

Registry &screensRegistry()
{
    if (!installed)
        throw std::logic_error("the connect screens are not registered");
    return *installed;
}

} // namespace ravo
