#pragma once
// Readers of the system tools' output (lsof, route, networksetup) in their macOS layouts. Empty,
// truncated or unexpected output reads as nothing found, never as an error.
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace ravo::proxy {

// The output's lines without their line ends; a final line end adds no empty line.
QStringList outputLines(const QString &output);

// Every port shown as ":<port>" in an lsof listing.
QSet<int> listedPorts(const QString &lsofOutput);

// The interface named by the first "interface: " line of `route get`; empty when there is none.
QString routeInterface(const QString &routeOutput);

// The service whose "(Hardware Port: <name>, Device: <device>)" line in
// `networksetup -listnetworkserviceorder` names the device; empty when none does.
QString serviceForDevice(const QString &serviceOrder, const QString &device);

// The four proxy settings of one network service, as networksetup prints them.
struct SystemProxyReadBack
{
    QStringList socks;     // -getsocksfirewallproxy
    QStringList web;       // -getwebproxy
    QStringList secureWeb; // -getsecurewebproxy
    QStringList autoProxy; // -getautoproxyurl

    // Long enough to judge: 4 lines for each proxy, 2 for the automatic configuration.
    bool readable() const;
    bool allManual() const;
    bool autoEnabled() const;
};

// What the engine has running, and so what the system proxy must show.
struct ExpectedSystemProxy
{
    std::optional<QString> pacUrl; // smart mode: the PAC server's URL
    bool proxyServerRunning = false;
    int socksPort = 0;
    int httpPort = 0;
};

// Whether readable settings point where the engine expects: the PAC URL in smart mode, the
// three manual proxies at 127.0.0.1 in global mode.
bool systemProxyMatches(const SystemProxyReadBack &readBack, const ExpectedSystemProxy &expected);

// The ports at 127.0.0.1 that the proxies the settings turn on go to (the automatic
// configuration by its URL's host and port).
QSet<int> systemProxyLoopbackPorts(const SystemProxyReadBack &readBack);

// Whether any of them is one of `ports`.
bool systemProxyUsesLoopbackPorts(const SystemProxyReadBack &readBack, const QSet<int> &ports);

} // namespace ravo::proxy
