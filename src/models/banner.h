#pragma once
// One banner of the connect screen's carousel, from `system.ads`.
#include <QJsonValue>
#include <QString>

namespace ravo::models {

class Banner {
public:
    static Banner fromJson(const QJsonValue &value, const QString &path = QStringLiteral("Banner"));

    qint64 id() const { return m_id; }
    const QString &imageUri() const { return m_imageUri; }
    const QString &uri() const { return m_uri; }

    bool operator==(const Banner &) const = default;

private:
    qint64 m_id = 0;
    QString m_imageUri;
    QString m_uri;
};

} // namespace ravo::models
