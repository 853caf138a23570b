#pragma once
// A session granted by sign-in, registration, recovery or a password change.
#include <QJsonValue>
#include <QString>

#include <optional>

namespace ravo::models {

struct Session {
    QString token;
    std::optional<qint64> id;
    // only from users.register: > 0 when a new account was created
    int isNew = 0;

    static Session fromJson(const QJsonValue &value, const QString &path = QStringLiteral("Session"));
};

} // namespace ravo::models
