#pragma once
// A support ticket, with its messages when read from `tickets.tickets_detail`.
#include "models/ticket_resp.h"

#include <QList>

namespace ravo::models {

// Where a ticket stands; the service's codes.
enum class TicketState { awaiting = 0, replied = 1, closed = 2 };

class Ticket {
public:
    // Stands in until a ticket's data arrives: id 0, empty texts, state -1, no messages.
    static Ticket placeholder();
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
    bool hasState(TicketState state) const { return m_state == int(state); }

    // "待回復", "已回復", "已關閉"; empty for any other state.
    static QString stateText(int state);
    QString stateText() const { return stateText(m_state); }

    // Copies with what a reply or a close changed.
    Ticket withState(TicketState state) const;
    Ticket withResponses(QList<TicketResp> responses) const;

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
