#pragma once
// The service's configuration for this client, from `system.config`. Every member may be
// missing; the home screen then keeps its defaults.
#include <QJsonValue>
#include <QString>

#include <optional>

namespace ravo::models {

struct ServiceConfig {
    QString officialUrl;
    bool websiteEnabled = false;
    // network-test targets
    QString ncPingUrl;
    QString ncDownloadUrl1;
    QString ncDownloadUrl2;
    // API base URLs separated by spaces, as sent
    QString apis;
    std::optional<QString> secureUrl;

    static ServiceConfig fromJson(const QJsonValue &value, const QString &path = QStringLiteral("ServiceConfig"));
};

} // namespace ravo::models
