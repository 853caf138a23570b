#pragma once
// Behind the connect screen: the connection's state and the one button (both from
// ConnectionService, which runs the connect sequence), the node lookup the screen shows, the
// website shortcuts and the notification switch. Created by /home and kept until sign-out.
#include "controllers/connect/website_list_model.h"
#include "core/registry.h"
#include "models/node.h"
#include "models/website.h"

#include <QCoro/QCoroTask>
#include <QtQmlIntegration/qqmlintegration.h>
#include <QObject>
#include <QPointer>

#include <optional>

namespace ravo {

class LoadOperation;

class ConnectionService;
class NodeService;
class SettingService;

class ConnectController : public QObject, public RegistryHooks
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("bound to the /home route")
    Q_PROPERTY(int state READ state NOTIFY stateChanged)
    Q_PROPERTY(bool pending READ pending NOTIFY stateChanged)
    Q_PROPERTY(bool lookingUpNode READ lookingUpNode NOTIFY nodeChanged)
    Q_PROPERTY(ravo::WebsiteListModel *websites READ websiteModel CONSTANT)
    Q_PROPERTY(bool notification READ notification NOTIFY notificationChanged)
public:
    // The services come from the registry, which must hold them for the controller's life.
    explicit ConnectController(Registry &registry, QObject *parent = nullptr);

    void onInit() override;
    void onClose() override;

    // 0..3 as the connect button shows it: 1 from the tap on, while the sequence runs.
    int state() const;
    bool pending() const;
    bool lookingUpNode() const;
    // What the last node lookup failed with; empty while it runs or after it succeeded.
    QString nodeLookupError() const;
    const QList<models::Website> &websites() const { return m_websites.websites(); }
    WebsiteListModel *websiteModel() { return &m_websites; }
    bool notification() const { return m_notification; }

    // The service's (see ConnectionService).
    QCoro::Task<bool> switchVpn();
    QCoro::Task<bool> updateNode(models::Node node);
    // Looks the node up again (the recommended one when none is chosen); a lookup still
    // running is dropped.
    void updateData();
    // Empties the website shortcuts and loads them again.
    void reloadWebsites();
    QCoro::Task<bool> syncNotificationPermission(bool on);
    void cancelLocalNotification();

    // For the screens: start without waiting.
    Q_INVOKABLE void toggle();
    Q_INVOKABLE void pickNode(qint64 nodeId);

signals:
    void stateChanged();
    // The current node may have changed (the screen shows it).
    void nodeChanged();
    void notificationChanged();

private:
    Registry &m_registry;
    SettingService &m_settings;
    NodeService &m_nodes;
    ConnectionService &m_connection;
    QPointer<LoadOperation> m_nodeLookup;
    WebsiteListModel m_websites;
    bool m_notification = true;
};

} // namespace ravo
