// The transport's persisted state as found in the settings file: "__cache__:" values that may
// be anything (another key's ciphertext, hand edits, another version), read plain and
// encrypted, then loaded as the DNS cache. Each reads as a value or as nothing.
#include "fuzz_qt.h"

#include "core/preferences.h"
#include "superio/cache.h"
#include "superio/dns.h"
#include "superio/doh_resolver.h"

#include <QLoggingCategory>

using namespace ravo;
using namespace ravo::superio;

namespace {

class FuzzPreferences final : public Preferences
{
protected:
    QCoro::Task<bool> persist() override { co_return true; }
};


QCoro::Task<> load(DNS &dns)
{
    co_await dns.load();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzApp();
    static const bool quiet = (QLoggingCategory::setFilterRules(QStringLiteral("*=false")), true);
    (void)quiet; // the rejected values' lines would drown libFuzzer's own
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    for (bool encrypted : {false, true}) {
        FuzzPreferences store;
        Cache cache;
        cache.attach(&store);
        if (encrypted)
            cache.init(QByteArray("0123456789abcdef0123456789abcdef"));
        // As written by hand, and as Base64 as a real ciphertext would be.
        for (const QString &value : {QString::fromUtf8(bytes), QString::fromLatin1(bytes.toBase64())}) {
            QCoro::waitFor(store.setString(Cache::storedKey(QStringLiteral("dns")), value));
            QCoro::waitFor(store.setString(Cache::storedKey(QStringLiteral("baseUrl")), value));
            cache.getSync(QStringLiteral("baseUrl"));
            DNS dns(std::make_unique<DohResolver>(QList<QUrl>{}), cache);
            QCoro::waitFor(load(dns));
        }
    }
    return 0;
}
