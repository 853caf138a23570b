#pragma once
// One message of a support ticket.
#include <QJsonValue>
#include <QString>

namespace ravo::models {

class TicketResp {
public:
    static TicketResp fromJson(const QJsonValue &value, const QString &path = QStringLiteral("TicketResp"));

    // who wrote it
    int type() const { return _type; }
    const QString &content() const { return _content; }
    const QString &createdAt() const { return _createdAt; }

    bool operator==(const TicketResp &) const = default;

private:
    int _type = 0;
    QString _content;
    QString _createdAt;
};

} // namespace ravo::models
