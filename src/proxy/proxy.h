#pragma once
// What every proxy engine offers the connection service: the connection's states, the two
// routing modes, and the operations that move between them.
#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace ravo::proxy {

// The numbers are part of the contract: the connect button shows the state as 0 to 3.
enum class ProxyState { disconnected = 0, connecting = 1, connected = 2, disconnecting = 3 };

// smart: the system proxy follows the PAC file; all: every request goes through the tunnel.
enum class ProxyMode { smart, all };

// Why a connection could not be made or went down. The user sees the number (failureText).
enum class ConnectFailure {
    noFreePorts = 1001,             // prepare: no free run of local ports
    modeNotPrepared = 1011,         // mode change: the PAC server or the proxy helper is missing
    modeHelperFailed = 1012,        // mode change: the proxy helper failed
    clientKeptCrashing = 1022,      // the local client crashed more often than the restart budget
    tunnelSilent = 1023,            // while connected: the tunnel carried nothing twice in a row
    badProfile = 1030,              // connect: the profile text cannot be read
    clientNotStarted = 1031,        // connect: the local client did not start (or did not listen)
    proxyServerNotStarted = 1032,   // connect: the proxy listener did not start
    modeNotApplied = 1033,          // connect: the system proxy could not be set
    systemProxyNotConfirmed = 1034, // connect: reading the system proxy back disagreed
    clientGone = 1035,              // connect: the local client ended during the connect
    prepareFailed = 2001,           // the connect sequence: preparing the engine threw
};

// "連線斷開:<code>"
inline QString failureText(ConnectFailure failure)
{
    return QStringLiteral("連線斷開:") + QString::number(int(failure));
}

// What an engine needs from the app around it. Every member may be left empty.
struct ProxyHooks
{
    // The host's resource folder (the local client lives there), or absent when it has none.
    std::function<QCoro::Task<std::optional<QString>>()> resourcePath;
    // A short message for the user (see failureText).
    std::function<void(const QString &)> showMessage;
    // The proxy helper is missing: open the dialog whose only action ends the app (see
    // helperMissingTitle and friends). Not waited for.
    std::function<void()> showHelperMissing;
    // The user's fixed SOCKS5 port; 0 or less chooses one automatically.
    std::function<int()> configuredSocksPort;
    // Where the status check proves the tunnel: a request through the local client must be
    // answered from there. Absent: the tunnel is not probed.
    std::function<std::optional<QUrl>()> healthUrl;
    // The tunnel answers again after a check found it silent.
    std::function<void()> tunnelRestored;
};

// The texts of the helper-missing dialog.
inline const QString helperMissingTitle = QStringLiteral("必要組件缺失");
inline const QString helperMissingText = QStringLiteral("檢測到缺少必要組件，請結束並重新打開應用程式以重新安裝");
inline const QString helperMissingConfirm = QStringLiteral("結束應用程式");

// Receives every new state of the engine, on a later turn of the event loop.
using StateListener = std::function<void(ProxyState)>;

} // namespace ravo::proxy
