#pragma once
// The user chose a proxy mode (the settings screen, the tray menu): stored for the next start,
// and taken by the connection service at once, which re-applies a live connection's system
// proxy in the background.
#include "proxy/proxy.h"

namespace ravo {

class SettingService;
class VpnService;

void chooseProxyMode(SettingService &settings, VpnService &vpn, proxy::ProxyMode mode);

} // namespace ravo
