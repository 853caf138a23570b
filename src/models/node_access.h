#pragma once
// The answer of `nodes.acquire`: the node's connection profile.
#include <QJsonValue>
#include <QString>

#include <optional>

namespace ravo::models {

struct NodeAccess {
    // the profile text; none when the service gave none
    std::optional<QString> uri;
    bool allowPing = true;

    // A none answer reads as no profile with ping allowed.
    static NodeAccess fromJson(const QJsonValue &value, const QString &path = QStringLiteral("NodeAccess"));
};

} // namespace ravo::models
