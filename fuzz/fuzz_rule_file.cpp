// The user's rule files, as the rule editor lists them and as the PAC server puts them into
// the script: whatever the file holds, nothing that comes out may end a script string.
#include "proxy/server/pac_script.h"
#include "proxy/user_rules.h"

#include <cstdlib>

using namespace ravo::proxy;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    for (const QString &domain : user_rules::domainsOf(bytes)) {
        if (!user_rules::isDomain(domain))
            std::abort();
    }
    for (const QByteArray &line : ruleListText(bytes).split('\n')) {
        if (line.isEmpty())
            continue;
        if (line.size() < 4 || !line.startsWith('"') || !line.endsWith("\",")
            || !user_rules::isDomain(QByteArrayView(line).sliced(1, line.size() - 3)))
            std::abort();
    }
    return 0;
}
