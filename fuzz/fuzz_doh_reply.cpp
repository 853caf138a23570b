// DNS-over-HTTPS JSON replies: any bytes give answers or a DohError, nothing else.
#include "superio/doh_resolver.h"

using ravo::superio::DohError;
using ravo::superio::DohResolver;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        DohResolver::parse(bytes, QStringLiteral("api.ravo.test"), DohResolver::typeA,
                           QUrl(QStringLiteral("https://1.1.1.1/dns-query")), QDateTime::currentDateTimeUtc());
    } catch (const DohError &) {
    }
    return 0;
}
