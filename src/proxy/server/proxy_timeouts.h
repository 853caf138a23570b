#pragma once
// How long the proxy listener waits for its peers. Fields with their defaults, so that tests run
// them in milliseconds.
#include <chrono>

namespace ravo::proxy {

struct ProxyTimeouts
{
    // A client that has not sent its whole request header (or SOCKS5 greeting) by then is closed.
    // Established tunnels never time out, however long they stay idle.
    std::chrono::milliseconds requestHeader{60'000};
    // An upstream that has not answered by then gives an HTTP client "504 Gateway Timeout":
    // connected through SOCKS5 and, for a plain request, started its response.
    std::chrono::milliseconds upstreamAnswer{30'000};
};

} // namespace ravo::proxy
