#include "models/ticket.h"

#include "models/record_reader.h"

namespace ravo::models {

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
    ticket.m_responses = in.optionalList(u"ticket_resps", [](const QJsonValue &item, const QString &itemPath) {
        return TicketResp::fromJson(item, itemPath);
    });
    return ticket;
}

} // namespace ravo::models
