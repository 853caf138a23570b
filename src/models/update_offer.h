#pragma once
// A newer release offered by `system.check_version`.
#include <QJsonValue>
#include <QString>

namespace ravo::models {

struct UpdateOffer {
    QString name;
    QString notes;
    // download or web page address
    QString uri;
    // 1: download the installer inside the application; otherwise open uri
    int type = 0;
    // the running version must not be used any more
    bool force = false;

    static UpdateOffer fromJson(const QJsonValue &value, const QString &path = QStringLiteral("UpdateOffer"));
};

} // namespace ravo::models
