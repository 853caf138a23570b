// The CONNECT request line.
#include "proxy/server/http_request.h"

#include <cstdlib>

using namespace ravo::proxy;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The fixed prefix spends no input on reaching the tunnel branch; even empty input must be
    // detected as a tunnel.
    const QByteArray chunk = QByteArray("CONNECT ") + QByteArray(reinterpret_cast<const char *>(data), int(size));
    if (detectProtocol(chunk) != ClientProtocol::httpsTunnel)
        std::abort();
    try {
        const Destination target = parseConnectTarget(chunk);
        // A target like [::1]:443 must be refused or lose its opening bracket.
        if (target.host.isEmpty() || target.port == 0 || target.host.contains(u'['))
            std::abort();
    } catch (const RequestError &) {
    }
    // Reached after a refused target too; the result is ignored, so only a crash or an escaping
    // exception counts.
    requestHeaderEnd(chunk);
    return 0;
}
