#pragma once

#include <QString>
#include <optional>

namespace ravo::service {

struct SsrProfile
{
    QString host;
    int port = 0;
    QString method = QStringLiteral("aes-256-gcm");
    QString password;
    QString remarks;
    std::optional<qint64> duration; // seconds of validity

    // ssr://base64url(host:port:origin:method:plain:base64url(password)/?query). The
    // URL-safe alphabet keeps '/' out of every encoded part, so the body has exactly one.
    QString toUri() const;
};

} // namespace ravo::service
