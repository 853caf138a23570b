#pragma once
// The connect and nodes screens' place in the app: the nodes controller's factory for
// the /nodes route, and the QML types these screens create themselves (import Ravo.Connect).
namespace ravo {

class Navigator;
class Registry;

void registerConnectScreens(Registry &registry, Navigator &navigator);

// The registry the QML-created helpers of these screens take their services from.
Registry &screensRegistry();

} // namespace ravo
