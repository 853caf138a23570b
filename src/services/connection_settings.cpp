/*
 * Maps the connection choices to integer settings and back, keeping no copy, so each read asks
 * SettingService again.
 */
#include "services/connection_settings.h"

#include "services/setting_service.h"

namespace ravo {

namespace {
const QString proxyModeKey = QStringLiteral("proxy_mode");
const QString tunModeKey = QStringLiteral("wintun_mode");
const QString socksPortKey = QStringLiteral("socks_port");
} // namespace

proxy::ProxyMode ConnectionSettings::proxyMode() const
{
    // An unset mode does not equal 1 either, so it reads as all.
    return m_settings.getInt(proxyModeKey) == 1 ? proxy::ProxyMode::smart : proxy::ProxyMode::all;
}

QCoro::Task<bool> ConnectionSettings::setProxyMode(proxy::ProxyMode mode)
{
    return m_settings.setInt(proxyModeKey, mode == proxy::ProxyMode::smart ? 1 : 0);
}

bool ConnectionSettings::tunMode() const
{
    return m_settings.getInt(tunModeKey) == 1;
}

QCoro::Task<bool> ConnectionSettings::setTunMode(bool on)
{
    return m_settings.setInt(tunModeKey, on ? 1 : 0);
}

int ConnectionSettings::socksPort() const
{
    const qint64 port = m_settings.getInt(socksPortKey).value_or(0);
    // Checked on the 64-bit value, before narrowing to int could wrap it: 1080 stays 1080, while
    // 70000 and -5 both read as 0.
    return port > 0 && port <= 65535 ? int(port) : 0;
}

QCoro::Task<bool> ConnectionSettings::setSocksPort(int port)
{
    return m_settings.setInt(socksPortKey, port);
}

} // namespace ravo
