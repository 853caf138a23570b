#pragma once
// The stored choices that shape a connection: the proxy mode ("proxy_mode" 1 smart, else
// global), the TUN engine ("wintun_mode" 1) and the user's SOCKS5 port ("socks_port", 0 for
// automatic). The connection service reads them; the settings screens write them. Writes
// complete when stored; the object itself may go before that.
#include "proxy/proxy.h"

#include <QCoro/QCoroTask>

namespace ravo {

class SettingService;

class ConnectionSettings
{
public:
    explicit ConnectionSettings(SettingService &settings) : m_settings(settings) {}

    proxy::ProxyMode proxyMode() const;
    QCoro::Task<bool> setProxyMode(proxy::ProxyMode mode);
    bool tunMode() const;
    QCoro::Task<bool> setTunMode(bool on);
    // 0 or less: chosen automatically.
    int socksPort() const;
    QCoro::Task<bool> setSocksPort(int port);

private:
    SettingService &m_settings;
};

} // namespace ravo
