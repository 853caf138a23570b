#pragma once
// Where the network test and the diagnosis look: the service's test addresses when it names
// them, otherwise the build's own (RAVO_NET_PORTAL, RAVO_NET_DOMESTIC_DOWNLOAD,
// RAVO_NET_INTERNATIONAL_DOWNLOAD).
#include <QString>
#include <QStringList>
#include <QUrl>

namespace ravo {

struct NetworkTargets
{
    QString pingHost;
    QString domesticUrl;
    QString internationalUrl;

    // The service's three addresses (ping host, domestic and international download) when
    // it names all three, otherwise the build's.
    static NetworkTargets choose(const QStringList &configured);
    // The portal's host name and the build's two downloads.
    static NetworkTargets builtIn();
    // The home page of a major domestic portal, which the diagnosis fetches and resolves.
    static QUrl portal();
};

} // namespace ravo
