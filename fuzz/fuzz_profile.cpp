// Node profile texts: as given, and as an "ssr://" body.
#include "proxy/profile.h"

using ravo::proxy::Profile;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    Profile::parse(QString::fromUtf8(bytes));
    // The bytes stand as the body unchanged; only a profile that parses goes on to the client's
    // arguments.
    if (auto profile = Profile::parse(QStringLiteral("ssr://") + QString::fromLatin1(bytes)))
        localClientArguments(*profile);
    // Encoded first, so the body is well-formed base64url whatever the bytes are.
    Profile::parse(QStringLiteral("ssr://") + QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding)));
    return 0;
}
