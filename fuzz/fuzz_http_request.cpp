// First-chunk detection, the plain HTTP target, and the header rewrite on a header that arrives
// in pieces, as the proxy listener meets them.
#include "fuzz_split.h"
#include "proxy/server/http_request.h"

#include <cstdlib>

using namespace ravo::proxy;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::vector<QByteArray> chunks = fuzzChunks(data, size);
    if (chunks.empty() || detectProtocol(chunks.front()) != ClientProtocol::http)
        return 0;
    try {
        const Destination target = parseHttpTarget(chunks.front());
        if (target.host.isEmpty() || target.port == 0)
            std::abort();
    } catch (const RequestError &) {
        return 0;
    }
    QByteArray buffer;
    for (const QByteArray &chunk : chunks) {
        buffer += chunk;
        const qsizetype end = requestHeaderEnd(buffer);
        if (end < 0)
            continue;
        try {
            const QByteArray header = rewriteRequestHeader(buffer.left(end));
            // One blank line, at the end, and the origin told to close (or to upgrade).
            if (!header.endsWith("\r\n\r\n") || header.indexOf("\r\n\r\n") != header.size() - 4
                || !(header.contains("\r\nConnection: close\r\n") || header.contains("\r\nConnection: Upgrade\r\n")))
                std::abort();
        } catch (const RequestError &) {
        }
        break;
    }
    return 0;
}
