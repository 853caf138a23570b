#include "models/ticket.h"

#include "models/record_reader.h"

namespace ravo::models {

Ticket Ticket::fromJson(const QJsonValue &value, const QString &path)
{
    const RecordReader in(value, path);
    Ticket ticket;
    ticket._ticketId = in.integer<qint64>(u"ticketId");
    ticket._title = in.text(u"title");
    ticket._content = in.text(u"content");
    ticket._state = in.integer(u"state");
    ticket._createdAt = in.text(u"createdAt");
    ticket._updatedAt = in.text(u"updatedAt");
    return ticket;
}

Ticket Ticket::fromDetail(const QJsonValue &value, const QString &path)
{
    const RecordReader in(value, path);
    Ticket ticket = fromJson(in.object(u"ticket"), in.memberPath(u"ticket"));
    ticket._responses = in.optionalList(u"ticket_resps", [](const QJsonValue &item, const QString &itemPath) {
        return TicketResp::fromJson(item, itemPath);
    });
    return ticket;
}

} // namespace ravo::models
