#include "controllers/diagnostics/network_targets.h"

namespace ravo {

NetworkTargets NetworkTargets::choose(const QStringList &configured)
{
    if (configured.size() < 3)
        return builtIn();
    return {configured.at(0), configured.at(1), configured.at(2)};
}

NetworkTargets NetworkTargets::builtIn()
{
    return {portal().host(), QStringLiteral(RAVO_NET_DOMESTIC_DOWNLOAD), QStringLiteral(RAVO_NET_INTERNATIONAL_DOWNLOAD)};
}

QUrl NetworkTargets::portal()
{
    return QUrl(QStringLiteral(RAVO_NET_PORTAL));
}

} // namespace ravo
