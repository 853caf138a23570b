#pragma once
// The whole app for the connect and nodes screen tests: the service emulator with its
// shadowsocks nodes, the real proxy engine over the Linux stand-ins (system proxy kept in
// a state file of the run's own), and levers for the tests: sign in, set the plan, slow a
// node's probe, fail a call, hand the nodes screen a list of our own, fetch through the
// proxy, save a picture of the window.
#include <QObject>
#include <QVariant>

#include <memory>

class QQmlEngine;

namespace ravo::testing {

class ConnectHarness : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList launched READ launched NOTIFY launchedChanged)
    Q_PROPERTY(QString adminUrl READ adminUrl CONSTANT)
public:
    explicit ConnectHarness(QObject *parent = nullptr);
    ~ConnectHarness() override;

    // Starts the emulator and the app; false with a reason on stderr when it cannot.
    bool start(QQmlEngine &engine);
    // Every test file gets an engine of its own; all of them show the one app.
    void attach(QQmlEngine &engine);

    // Signs in with a seeded account (password of the emulator) and opens /home.
    Q_INVOKABLE bool signIn(const QString &account);
    // Replaces the signed-in user's plan on the emulator and fetches the plans again:
    // {type, days, data_quota_gb, data_used_gb}.
    Q_INVOKABLE bool setPlan(const QVariantMap &plan);
    // The emulator answers the node's latency probe after this delay.
    Q_INVOKABLE bool setProbeDelay(int nodeId, int delayMs);
    // The next `times` calls of the API path (e.g. "/api/v2/nodes/list") fail with that status.
    Q_INVOKABLE bool fault(const QString &path, int status, int times = 1);
    Q_INVOKABLE void clearFaults();
    // Makes the node of that id (from the service's list) the current one.
    Q_INVOKABLE bool useNode(int nodeId);
    Q_INVOKABLE int currentNodeId() const;
    Q_INVOKABLE int vpnState() const;
    // The connection service, to follow its state changes.
    Q_INVOKABLE QObject *vpnService() const;
    Q_INVOKABLE void disconnect();
    // Registers a nodes controller that lists `groups` ([{name, items: [node]}]) instead
    // of asking the service; the next /nodes uses it.
    Q_INVOKABLE void provideNodeList(const QVariantList &groups);
    // Back to the service's list for the next /nodes.
    Q_INVOKABLE void dropNodeList();
    // GET through the app's local HTTP proxy; true for a 200 answer.
    Q_INVOKABLE bool fetchThroughProxy(const QString &url);
    // The simulated system proxy as the stand-ins recorded it (web_enabled, auto_url, ...).
    Q_INVOKABLE QVariantMap systemProxy() const;
    // Saves a picture of the window when RAVO_SHOTS names a folder.
    Q_INVOKABLE void shot(QObject *item, const QString &name);

    QStringList launched() const;
    QString adminUrl() const;

signals:
    void launchedChanged();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace ravo::testing
