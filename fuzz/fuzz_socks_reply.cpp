// The SOCKS5 proxy's answers, in any pieces.
#include "fuzz_split.h"
#include "proxy/server/socks_protocol.h"

#include <cstdlib>

using namespace ravo::proxy::socks;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ReplyReader reader;
    qsizetype fed = 0;
    for (const QByteArray &chunk : fuzzChunks(data, size)) {
        fed += chunk.size();
        const ReplyReader::Event event = reader.feed(chunk);
        if (event == ReplyReader::Event::failed && reader.error().isEmpty())
            std::abort();
        if (event == ReplyReader::Event::connected) {
            // Method choice (2) and reply (10) consumed; the rest is the destination's.
            if (reader.takeLeftover().size() != fed - 12)
                std::abort();
            break;
        }
        if (event == ReplyReader::Event::failed)
            break;
    }
    return 0;
}
