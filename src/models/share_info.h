#pragma once
// The invitation page's figures, from `share.info`.
#include <QJsonValue>
#include <QString>

namespace ravo::models {

struct ShareInfo {
    QString url;
    QString message;
    QString rules;
    int inviteUsers = 0;
    int rewards = 0;

    static ShareInfo fromJson(const QJsonValue &value, const QString &path = QStringLiteral("ShareInfo"));
};

} // namespace ravo::models
