#include "rpc/ticket.h"

#include "rpc/result.h"

namespace ravo::rpc {

TicketProxy::TicketProxy(RavoDio &dio) : RavoModule(dio, QStringLiteral("tickets")) {}

QCoro::Task<QList<models::Ticket>> TicketProxy::ticketsList(bool forceRefresh) const
{
    return mapResult(call(QStringLiteral("tickets_list"), {.forceRefresh = forceRefresh}),
                     records<models::Ticket>(QStringLiteral("tickets.tickets_list")));
}

QCoro::Task<models::Ticket> TicketProxy::ticketsDetail(qint64 ticketId) const
{
    return mapResult(call(QStringLiteral("tickets_detail"),
                          {.params = Params{{QStringLiteral("ticket_id"), ticketId}}, .forceRefresh = true}),
                     [](const QJsonValue &result) {
                         // The detail answer has its own reader, fromDetail, while ticketsList
                         // reads its items with Ticket::fromJson.
                         return models::Ticket::fromDetail(result, QStringLiteral("tickets.tickets_detail"));
                     });
}

QCoro::Task<QJsonValue> TicketProxy::create(int type, const QString &title, const QString &content) const
{
    // There is no mapResult here: the caller gets the `result` value itself, null if the reply had
    // none.
    return call(QStringLiteral("create"),
                {.params = Params{{QStringLiteral("type"), type},
                                  {QStringLiteral("title"), title},
                                  {QStringLiteral("content"), content}},
                 .noCache = true});
}

QCoro::Task<QList<models::TicketResp>> TicketProxy::reply(qint64 ticketId, const QString &content) const
{
    return mapResult(call(QStringLiteral("reply"),
                          {.params = Params{{QStringLiteral("ticket_id"), ticketId}, {QStringLiteral("content"), content}},
                           .noCache = true}),
                     [](const QJsonValue &result) {
                         // Tested first, so that an answer without `result` gives an empty list
                         // instead of going to the list reader.
                         if (result.isNull())
                             return QList<models::TicketResp>();
                         return records<models::TicketResp>(QStringLiteral("tickets.reply"))(result);
                     });
}

QCoro::Task<> TicketProxy::close(qint64 ticketId) const
{
    return ignoreResult(
        call(QStringLiteral("close"), {.params = Params{{QStringLiteral("ticket_id"), ticketId}}, .noCache = true}));
}

} // namespace ravo::rpc
