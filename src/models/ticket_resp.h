#pragma once
// One message of a support ticket.
#include <QJsonValue>
#include <QString>

namespace ravo::models {

class TicketResp {
public:
    static TicketResp fromJson(const QJsonValue &value, const QString &path = QStringLiteral("TicketResp"));

    // who wrote it
    int type() const { return m_type; }
    const QString &content() const { return m_content; }
    const QString &createdAt() const { return m_createdAt; }

    bool operator==(const TicketResp &) const = default;

private:
    int m_type = 0;
    QString m_content;
    QString m_createdAt;
};

} // namespace ravo::models
