#pragma once
// A support ticket, with its messages when read from `tickets.tickets_detail`.
#include "models/ticket_resp.h"

#include <QList>

namespace ravo::models {

class Ticket {
public:
    static Ticket fromJson(const QJsonValue &value, const QString &path = QStringLiteral("Ticket"));
    // The answer of tickets.tickets_detail: `ticket` plus its `ticket_resps` (may be absent).
    static Ticket fromDetail(const QJsonValue &value, const QString &path = QStringLiteral("TicketDetail"));

    qint64 ticketId() const { return _ticketId; }
    const QString &title() const { return _title; }
    const QString &content() const { return _content; }
    int state() const { return _state; }
    const QString &createdAt() const { return _createdAt; }
    const QString &updatedAt() const { return _updatedAt; }
    const QList<TicketResp> &responses() const { return _responses; }

    bool operator==(const Ticket &) const = default;

private:
    qint64 _ticketId = 0;
    QString _title;
    QString _content;
    int _state = 0;
    QString _createdAt;
    QString _updatedAt;
    QList<TicketResp> _responses;
};

} // namespace ravo::models
