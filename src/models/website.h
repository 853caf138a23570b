#pragma once
// A web-site shortcut of the connect screen, from `system.websites`.
#include <QJsonValue>
#include <QList>
#include <QString>

namespace ravo::models {

class Website {
public:
    static Website fromJson(const QJsonValue &value, const QString &path = QStringLiteral("Website"));

    const QString &name() const { return _name; }
    // ids of the nodes that suit this site
    const QList<qint64> &nodes() const { return _nodes; }
    const QString &imageUri() const { return _imageUri; }
    const QString &uri() const { return _uri; }

    bool operator==(const Website &) const = default;

private:
    QString _name;
    QList<qint64> _nodes;
    QString _imageUri;
    QString _uri;
};

} // namespace ravo::models
