#pragma once
// What the connect screen shows and does, read from the connect controller and the
// services: the button's state and texts, the node, the mode, the two gauges and the
// website shortcuts. The connection logic itself stays in ConnectController.
#include "controllers/connect/traffic_meter.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>
#include <QtQmlIntegration/qqmlintegration.h>

#include <chrono>

namespace ravo {

class ConnectController;
class NodeService;
class Registry;
class SystemTrayService;
class UserService;
class VpnService;
class WebsiteShortcuts;

class ConnectScreen : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the home controller")
    Q_PROPERTY(int stateIndex READ stateIndex NOTIFY stateChanged)
    Q_PROPERTY(QString stateText READ stateText NOTIFY stateChanged)
    Q_PROPERTY(QString highSpeedText READ highSpeedText NOTIFY stateChanged)
    Q_PROPERTY(bool pending READ pending NOTIFY stateChanged)
    Q_PROPERTY(bool lookingUpNode READ lookingUpNode NOTIFY nodeChanged)
    Q_PROPERTY(QString nodeLookupError READ nodeLookupError NOTIFY nodeChanged)
    Q_PROPERTY(QVariantMap node READ node NOTIFY nodeChanged)
    Q_PROPERTY(bool nodeHighSpeed READ nodeHighSpeed NOTIFY nodeChanged)
    Q_PROPERTY(QString modeText READ modeText NOTIFY settingsChanged)
    Q_PROPERTY(bool websiteButtonVisible READ websiteButtonVisible NOTIFY settingsChanged)
    Q_PROPERTY(QVariantMap quota READ quota NOTIFY planChanged)
    Q_PROPERTY(QVariantMap time READ time NOTIFY planChanged)
    Q_PROPERTY(bool clockRunning READ clockRunning NOTIFY planChanged)
    // The live traffic line: shown only while connected; ticks only while the page shows it.
    Q_PROPERTY(bool trafficActive READ trafficActive WRITE setTrafficActive NOTIFY trafficChanged)
    Q_PROPERTY(bool trafficShown READ trafficShown NOTIFY trafficChanged)
    Q_PROPERTY(QString upSpeed READ upSpeed NOTIFY trafficChanged)
    Q_PROPERTY(QString downSpeed READ downSpeed NOTIFY trafficChanged)
    Q_PROPERTY(QString sessionTotal READ sessionTotal NOTIFY trafficChanged)
public:
    static inline const QStringList stateTexts = {QStringLiteral("點擊連線"), QStringLiteral("正在連線"),
                                                  QStringLiteral("已連線"), QStringLiteral("正在斷開")};
    static constexpr std::chrono::milliseconds defaultClock = std::chrono::seconds(30);
    static constexpr std::chrono::milliseconds trafficInterval = std::chrono::seconds(1);

    // The remaining-time gauge refreshes every `clock`.
    explicit ConnectScreen(Registry &registry, std::chrono::milliseconds clock = defaultClock,
                           QObject *parent = nullptr);

    // 0 disconnected, 1 connecting (also while the controller's sequence runs), 2
    // connected, 3 disconnecting.
    int stateIndex() const;
    QString stateText() const { return stateTexts.value(stateIndex()); }
    // "正在消耗高速流量" while connected to a high-speed node (classes 2 and 3).
    QString highSpeedText() const;
    bool pending() const;
    bool lookingUpNode() const;
    QString nodeLookupError() const;
    QVariantMap node() const;
    bool nodeHighSpeed() const;
    QString modeText() const;
    bool websiteButtonVisible() const;
    QVariantMap quota() const;
    QVariantMap time() const;
    // The remaining-time gauge's refresh timer.
    bool clockRunning() const { return m_clock.isActive(); }
    bool trafficActive() const { return m_trafficActive; }
    // The traffic figures' sampling timer.
    bool trafficTicking() const { return m_trafficTick.isActive(); }
    void setTrafficActive(bool active);
    bool trafficShown() const;
    QString upSpeed() const { return m_traffic.upText(); }
    QString downSpeed() const { return m_traffic.downText(); }
    QString sessionTotal() const { return m_traffic.totalText(); }

    // The connect button: connects or disconnects; nothing while a connect is under way.
    Q_INVOKABLE void toggle();
    // The error view's "重試" after a failed node lookup.
    Q_INVOKABLE void retryNodeLookup();
    Q_INVOKABLE void openNodes();
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void openUserPlans();
    Q_INVOKABLE void openBanner(const QString &uri);
    // The website sheet; nothing while a connect is under way.
    Q_INVOKABLE void openWebsites();
    Q_INVOKABLE void toggleDrawer();
    // Settings may have changed while another screen was on top.
    Q_INVOKABLE void refreshSettings() { emit settingsChanged(); }

signals:
    void stateChanged();
    void nodeChanged();
    void settingsChanged();
    void planChanged();
    void trafficChanged();
    void drawerToggleRequested();

private:
    void onStateChanged();
    void onPlanChanged();
    void openLink(const QString &uri);
    void updateTrafficTick();
    void sampleTraffic();

    Registry &m_registry;
    QPointer<ConnectController> m_controller;
    NodeService &m_nodes;
    UserService &m_user;
    VpnService &m_vpn;
    WebsiteShortcuts &m_website;
    SystemTrayService *m_tray;
    QTimer m_clock;
    QTimer m_trafficTick;
    QElapsedTimer m_sinceSample;
    TrafficMeter m_traffic;
    bool m_trafficActive = false;
};

} // namespace ravo
