/*
 * Holds the support contacts as a plain aggregate; reordering its fields would silently misplace
 * the texts fromJson() fills by position.
 */
#pragma once
// Support contacts, from `system.support`.
#include <QJsonValue>
#include <QString>

namespace ravo::models {

struct SupportInfo {
    QString officialUrl;
    QString groupUrl;
    QString email;
    bool onlineEnabled = false;

    static SupportInfo fromJson(const QJsonValue &value, const QString &path = QStringLiteral("SupportInfo"));
};

} // namespace ravo::models
