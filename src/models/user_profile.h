#pragma once
// The user's profile as `users.info` gives it, or a part of it that a screen learnt
// (for example just the e-mail after binding). Absent members leave the kept value alone.
#include <QJsonValue>
#include <QString>

#include <optional>

namespace ravo::models {

struct UserProfile {
    std::optional<QString> username;
    std::optional<QString> email;
    std::optional<QString> inviteCode;
    std::optional<QString> inviterCode;
    std::optional<bool> passwordSet;
    std::optional<int> level;

    static UserProfile fromJson(const QJsonValue &value, const QString &path = QStringLiteral("UserProfile"));
};

} // namespace ravo::models
