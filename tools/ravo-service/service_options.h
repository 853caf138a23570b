#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace ravo::service {

struct ServiceOptions
{
    quint16 port = 0;
    quint16 adminPort = 0;
    QString stateDir;
    QString certificateFile;
    QString keyFile;
    QString serverName = QStringLiteral("api.ravo.test");
    bool persist = false;
    QString apis; // announced by system.config; default: the base URL
    QString ssServer = QStringLiteral("ss-server");
    QString dnsTable;
    bool quiet = false;

    // Parses the command line; on a usage error returns nothing and sets `problem`.
    static std::optional<ServiceOptions> parse(const QStringList &arguments, QString *problem);
};

} // namespace ravo::service
