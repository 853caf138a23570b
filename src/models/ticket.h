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

    qint64 ticketId() const { return m_ticketId; }
    const QString &title() const { return m_title; }
    const QString &content() const { return m_content; }
    int state() const { return m_state; }
    const QString &createdAt() const { return m_createdAt; }
    const QString &updatedAt() const { return m_updatedAt; }
    const QList<TicketResp> &responses() const { return m_responses; }

    bool operator==(const Ticket &) const = default;

private:
    qint64 m_ticketId = 0;
    QString m_title;
    QString m_content;
    int m_state = 0;
    QString m_createdAt;
    QString m_updatedAt;
    QList<TicketResp> m_responses;
};

} // namespace ravo::models
