#pragma once
// The connection service: owns the one proxy engine, mirrors its state for the screens,
// and offers connect, disconnect, reconnect and mode changes. With the TUN mode stored
// ("wintun_mode" 1) there is no engine at all: that engine does not exist on this
// platform, so every operation fails quietly.
#include "proxy/proxy.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <functional>
#include <memory>

namespace ravo {

class Registry;
class SettingService;
namespace proxy {
class HttpProxy;
}

class VpnService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int state READ stateNumber NOTIFY stateChanged)
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY stateChanged)
    Q_PROPERTY(bool smartMode READ smartMode NOTIFY modeChanged)
    Q_PROPERTY(int socksPort READ socksPort NOTIFY stateChanged)
    Q_PROPERTY(int httpPort READ httpPort NOTIFY stateChanged)
public:
    using ProxyState = proxy::ProxyState;
    using ProxyMode = proxy::ProxyMode;
    // Builds the engine around the service's state listener and hooks.
    using EngineFactory =
        std::function<std::unique_ptr<proxy::HttpProxy>(proxy::StateListener, proxy::ProxyHooks)>;

    // The engine gets its messages, dialogs and resource folder through the registry
    // (Messenger, AppAlertDialog, PlatformChannelService) and the user's SOCKS5 port from
    // the stored connection settings, which the settings screen keeps in step.
    VpnService(Registry &registry, SettingService &settings, EngineFactory makeEngine = defaultEngine(),
               QObject *parent = nullptr);
    ~VpnService() override;

    static EngineFactory defaultEngine();

    ProxyState state() const { return m_state; }
    int stateNumber() const { return int(m_state); }
    bool isConnected() const { return m_state == ProxyState::connected; }
    bool isStopped() const { return m_state == ProxyState::disconnected; }
    ProxyMode mode() const { return m_mode; }
    bool smartMode() const { return m_mode == ProxyMode::smart; }
    // The engine's ports (the settings screen shows the SOCKS5 port while connected).
    int socksPort() const;
    int httpPort() const;
    // None in TUN mode.
    proxy::HttpProxy *engine() const { return m_engine.get(); }
    // The TUN mode as stored now; this service took it into account when it was made.
    bool tunModeStored() const;

    QCoro::Task<bool> prepare();
    QCoro::Task<bool> connect(QString profileText, ProxyMode mode);
    // False when already disconnected (or without an engine).
    QCoro::Task<bool> disconnect();
    // Only while connected: down, prepare, and up again with the last profile.
    QCoro::Task<bool> reconnect();
    // Keeps the mode for the next connect; applies it at once while a connection is up.
    QCoro::Task<> proxyMode(ProxyMode mode);
    // Connected in smart mode: rebuilds the PAC server (after the user's rules changed).
    QCoro::Task<bool> resetSmartMode();
    // At start, before anything touches the network: cleans up after a run that ended with a
    // connection up (the system proxy left pointing at it, a stray local client).
    QCoro::Task<> repairAfterCrash();

    // The engine's state listener.
    void onEngineState(ProxyState state);
    // For settings that change how the service would behave (the TUN switch).
    void notifyListeners() { emit stateChanged(); }

signals:
    void stateChanged();
    void modeChanged();
    // A connection that was up went down without anyone asking (the local client kept
    // crashing, the tunnel stopped answering, the profile ran out); the message says why.
    void connectionDropped(const QString &message);
    // The tunnel answers again after a check found it silent.
    void tunnelRestored();

private:
    proxy::ProxyHooks hooks();
    void showEngineMessage(const QString &text);

    Registry &m_registry;
    SettingService &m_settings;
    ProxyState m_state = ProxyState::disconnected;
    ProxyMode m_mode = ProxyMode::all;
    bool m_tunMode = false;
    // Set from a disconnect asked through this service until the engine is down.
    bool m_disconnectAsked = false;
    // The engine's last message while a connection was up.
    QString m_dropMessage;
    std::unique_ptr<proxy::HttpProxy> m_engine;
};

} // namespace ravo
