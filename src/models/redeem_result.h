#pragma once
// The answer of `users.redeem_code`.
#include <QJsonValue>
#include <QString>

#include <optional>

namespace ravo::models {

struct RedeemResult {
    // shown instead of the default success text when present
    std::optional<QString> successMsg;
    // route link to what was granted
    std::optional<QString> uri;

    static RedeemResult fromJson(const QJsonValue &value, const QString &path = QStringLiteral("RedeemResult"));
};

} // namespace ravo::models
