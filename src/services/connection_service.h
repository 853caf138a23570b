#pragma once
// The connection as the user works it: the one button's connect sequence (plan, node, access
// rules, engine, profile) with a message for every way it can fail, the node the user picks,
// and what happened to the connection for whoever tells the user (the tray, notifications).
// Every screen and the tray drive the connection through here; the engine itself stays in
// VpnService.
//
// The node shown is the node used: a node picked while a connect is under way is taken up by
// that connect (the attempt starts again with it), so a sequence never ends connected to a
// node the user has since left. A whole attempt is bounded by connectTimeout.
#include "models/node.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <optional>

namespace ravo {

class NodeService;
class Registry;
class UserService;
class VpnService;
namespace models {
class UserPlan;
}

struct ConnectionServiceOptions
{
    // The whole sequence, from the tap to the engine's answer.
    std::chrono::milliseconds connectTimeout = std::chrono::seconds(30);
};

class ConnectionService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int state READ state NOTIFY stateChanged)
    Q_PROPERTY(bool pending READ pending NOTIFY stateChanged)
    Q_PROPERTY(QString nodeName READ nodeName NOTIFY nodeChanged)
public:
    using Options = ConnectionServiceOptions;

    // The services come from the registry, which must hold them for the service's life.
    explicit ConnectionService(Registry &registry, Options options = {}, QObject *parent = nullptr);
    ~ConnectionService() override;

    // 0..3 as the connect button shows it: 1 from the tap on, while the sequence runs.
    int state() const;
    bool pending() const { return m_pending; }
    // The current node's name as the user knows it.
    QString nodeName() const;

    // Connects when disconnected, otherwise disconnects. Ignored while a connect runs.
    QCoro::Task<bool> switchVpn();
    // The user picked a node: while a connection is up, moving to another node reconnects;
    // while a connect runs, that connect goes on with the new node.
    QCoro::Task<bool> updateNode(models::Node node);
    // The current node, after asking for the recommended one when none fits the plan.
    QCoro::Task<models::Node> ensureNode();
    // Drops the sequence under way (signing out): it ends without touching the engine again.
    void cancel();

    // Start without waiting.
    Q_INVOKABLE void toggle();

signals:
    void stateChanged();
    // The current node may have changed.
    void nodeChanged();
    // A connection that was up went down without the user asking; the message says why.
    void connectionLost(const QString &message);
    // The tunnel answers again after it had stopped answering.
    void connectionRestored();
    // A connect the user started ended without a connection; the message says why.
    void connectFailed(const QString &message);

private:
    QCoro::Task<bool> _connect();
    QCoro::Task<bool> connectSteps(qint64 savedNode, quint64 attempt);
    QCoro::Task<std::optional<models::UserPlan>> _ensurePlan();
    QCoro::Task<std::optional<QString>> acquireProfile(models::Node node);
    // The engine's port scan; a failure it threw is logged and reported as `threw`.
    struct Prepared
    {
        bool ok = false;
        bool threw = false;
    };
    QCoro::Task<Prepared> prepareEngine();
    bool stillWanted(quint64 attempt) const { return attempt == m_attempt; }
    void setPending(bool pending);
    void onDeadline();
    void watchMessages();

    Registry &m_registry;
    UserService &m_user;
    NodeService &m_nodes;
    VpnService &m_vpn;
    Options m_options;
    bool m_pending = false;
    // Counts attempts; a running sequence whose number is no longer current stops.
    quint64 m_attempt = 0;
    // A node was picked while the attempt ran: it starts again with that node.
    bool m_nodeMoved = false;
    // What the attempt under way last told the user.
    QString m_lastMessage;
    QMetaObject::Connection m_messagesWatched;
    QTimer m_deadline;
};

} // namespace ravo
