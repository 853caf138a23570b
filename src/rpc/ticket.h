#pragma once
// Module "tickets": the support desk.
#include "models/ticket.h"
#include "rpc/ravo.h"

namespace ravo::rpc {

class TicketProxy : public RavoModule {
public:
    explicit TicketProxy(RavoDio &dio);

    QCoro::Task<QList<models::Ticket>> ticketsList(bool forceRefresh = false) const;
    // The ticket with its messages.
    QCoro::Task<models::Ticket> ticketsDetail(qint64 ticketId) const;
    // The service's answer as it came.
    QCoro::Task<QJsonValue> create(int type, const QString &title, const QString &content) const;
    // The messages the service gives back (none counts as empty).
    QCoro::Task<QList<models::TicketResp>> reply(qint64 ticketId, const QString &content) const;
    QCoro::Task<> close(qint64 ticketId) const;
};

} // namespace ravo::rpc
