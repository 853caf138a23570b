/*
 * Builds tickets from list entries or detailed replies and derives changed copies, leaving the
 * source ticket untouched. fromDetail() reuses fromJson() for the ticket itself and then adds the
 * messages, which fromJson() leaves empty.
 */
#include "models/ticket.h"

#include "models/record_reader.h"

namespace ravo::models {

Ticket Ticket::placeholder()
{
    Ticket ticket;
    // The default 0 would read as awaiting; -1 matches no TicketState, so stateText() is empty.
    ticket.m_state = -1;
    return ticket;
}

QString Ticket::stateText(int state)
{
    switch (state) {
    case int(TicketState::awaiting):
        return QStringLiteral("待回復");
    case int(TicketState::replied):
        return QStringLiteral("已回復");
    case int(TicketState::closed):
        return QStringLiteral("已關閉");
    default:
        return {};
    }
}

Ticket Ticket::withState(TicketState state) const
{
    Ticket copy = *this;
    copy.m_state = int(state);
    return copy;
}

// Replaces the whole message list, so a caller adding one message must pass the earlier ones too.
Ticket Ticket::withResponses(QList<TicketResp> responses) const
{
    Ticket copy = *this;
    copy.m_responses = std::move(responses);
    return copy;
}

Ticket Ticket::fromJson(const QJsonValue &value, const QString &path)
{
    const RecordReader in(value, path);
    Ticket ticket;
    ticket.m_ticketId = in.integer<qint64>(u"ticketId");
    ticket.m_title = in.text(u"title");
    ticket.m_content = in.text(u"content");
    ticket.m_state = in.integer(u"state");
    ticket.m_createdAt = in.text(u"createdAt");
    ticket.m_updatedAt = in.text(u"updatedAt");
    return ticket;
}

Ticket Ticket::fromDetail(const QJsonValue &value, const QString &path)
{
    const RecordReader in(value, path);
    Ticket ticket = fromJson(in.object(u"ticket"), in.memberPath(u"ticket"));
    // One malformed message rejects the entire detail, with a path such as
    // "TicketDetail.ticket_resps[0].type".
    ticket.m_responses = in.optionalList(u"ticket_resps", [](const QJsonValue &item, const QString &itemPath) {
        return TicketResp::fromJson(item, itemPath);
    });
    return ticket;
}

} // namespace ravo::models
