#pragma once
// A web-site shortcut of the connect screen, from `system.websites`.
#include <QJsonValue>
#include <QList>
#include <QString>

namespace ravo::models {

class Website {
public:
    static Website fromJson(const QJsonValue &value, const QString &path = QStringLiteral("Website"));

    const QString &name() const { return m_name; }
    // ids of the nodes that suit this site
    const QList<qint64> &nodes() const { return m_nodes; }
    const QString &imageUri() const { return m_imageUri; }
    const QString &uri() const { return m_uri; }

    bool operator==(const Website &) const = default;

private:
    QString m_name;
    QList<qint64> m_nodes;
    QString m_imageUri;
    QString m_uri;
};

} // namespace ravo::models
