/*
 * Starts storing the chosen proxy mode and applying it to the connection service as two background
 * tasks, with the caller waiting for neither.
 */
#include "services/proxy_mode_choice.h"

#include "services/connection_settings.h"
#include "services/vpn_service.h"
#include "util/spawn.h"

namespace ravo {

void chooseProxyMode(SettingService &settings, VpnService &vpn, proxy::ProxyMode mode)
{
    spawn(ConnectionSettings(settings).setProxyMode(mode), QStringLiteral("store proxy_mode"));
    spawn(vpn.proxyMode(mode), QStringLiteral("apply the proxy mode"));
}

} // namespace ravo
