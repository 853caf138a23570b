#pragma once
// The connect and nodes screens' place in the app: the nodes controller's factory for
// the /nodes route, and the QML types these screens create themselves (import Ravo.Connect).
#include <QObject>

namespace ravo {

class Navigator;
class Registry;

void registerConnectScreens(Registry &registry, Navigator &navigator);

// The registry the QML-created helpers of these screens take their services from.
Registry &screensRegistry();

// QML singleton "ConnectScreens": the controllers these screens share.
class ConnectScreens : public QObject
{
    Q_OBJECT
public:
    explicit ConnectScreens(Registry &registry, QObject *parent = nullptr);

    // The registered nodes controller (the /nodes route or the website sheet made it).
    Q_INVOKABLE QObject *nodesController() const;

private:
    Registry &m_registry;
};

} // namespace ravo
