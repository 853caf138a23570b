// Request heads that reach the local relay from any local program: each is refused with one
// of the relay's statuses, or names a web address to fetch and carried this run's token.
#include "superio/relay_request.h"

#include <QUrl>

#include <cstdlib>

using namespace ravo::superio;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QByteArray path = "/proxy/00112233445566778899aabbccddeeff";
    const QByteArray head(reinterpret_cast<const char *>(data), qsizetype(size));
    // As sent, and with this run's path in front of what follows, to get past the token.
    for (const QByteArray &candidate : {head, "GET " + path + head}) {
        const RelayRequest request = readRelayRequest(candidate, path);
        if (request.status == 0) {
            const QUrl url(request.target);
            if (!candidate.startsWith("GET " + path) || (url.scheme() != u"http" && url.scheme() != u"https"))
                std::abort();
        } else if (request.status != 400 && request.status != 403 && request.status != 405) {
            std::abort();
        }
    }
    return 0;
}
