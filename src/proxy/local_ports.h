#pragma once
// The engine's three local ports (proxy listener, PAC server, local client). A port counts as
// free only when this process can listen on it: a listing of other programs' sockets misses
// those of other accounts, and a listener we did not open must never receive the user's traffic.
#include <functional>
#include <optional>

namespace ravo::proxy {

struct LocalPorts
{
    int http = 0;
    int pac = 0;
    int socks = 0;
};

// The first run from 12343 upward (below 20000) whose ports are not taken: the listener's and
// the PAC server's side by side, then the local client's next to them, or the user's fixed port
// (`configuredSocks` above 0), which is the local client's to claim and so is not tested here.
std::optional<LocalPorts> chooseLocalPorts(const std::function<bool(int port)> &taken, int configuredSocks);

// Whether some socket already holds the TCP port on an IPv4 address (binding the wildcard
// address fails then), as a listener of ours would find it.
bool portTaken(int port);

} // namespace ravo::proxy
