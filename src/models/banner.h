#pragma once
// One banner of the connect screen's carousel, from `system.ads`.
#include <QJsonValue>
#include <QString>

namespace ravo::models {

class Banner {
public:
    static Banner fromJson(const QJsonValue &value, const QString &path = QStringLiteral("Banner"));

    qint64 id() const { return _id; }
    const QString &imageUri() const { return _imageUri; }
    const QString &uri() const { return _uri; }

    bool operator==(const Banner &) const = default;

private:
    qint64 _id = 0;
    QString _imageUri;
    QString _uri;
};

} // namespace ravo::models
