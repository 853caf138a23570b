// A connection record left on disk by an earlier run: ports in range, or no record.
#include "proxy/connection_record.h"

#include <cstdlib>

using ravo::proxy::ConnectionRecord;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto ports = ConnectionRecord::parse(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (ports) {
        for (int port : {ports->http, ports->pac, ports->socks}) {
            if (port < 1 || port > 65535)
                std::abort();
        }
    }
    return 0;
}
