/*
 * Loads the user's tickets once and deals them out to four list models, so the tabs need no
 * requests of their own. Opening a ticket hands the detail screen a callback that comes back to
 * startLoad(true) if the ticket was changed there.
 */
#include "controllers/support/tickets_controller.h"

#include "controllers/common/screen_load.h"
#include "controllers/support/ticket_controller.h"
#include "core/navigator.h"
#include "core/registry.h"
#include "core/route_names.h"
#include "models/in_state.h"
#include "rpc/ticket.h"
#include "superio/transport.h"
#include "util/spawn.h"

namespace ravo {

TicketsController::TicketsController(Registry &registry, QObject *parent) : QObject(parent), m_registry(registry) {}

QCoro::Task<bool> TicketsController::load(bool forceRefresh)
{
    co_await forOwner(this, rpc::TicketProxy(superio::dioOf(m_registry)).ticketsList(forceRefresh),
                      &TicketsController::publish);
    co_return true;
}

void TicketsController::publish(QList<models::Ticket> tickets)
{
    m_all.setTickets(tickets);
    // The state lists are filtered from the same answer, so the tabs agree with the full list
    // after each load.
    m_awaiting.setTickets(models::inState(tickets, models::TicketState::awaiting));
    m_replied.setTickets(models::inState(tickets, models::TicketState::replied));
    m_closed.setTickets(models::inState(tickets, models::TicketState::closed));
}

LoadOperation *TicketsController::startLoad(bool forceRefresh)
{
    restartLoad(m_operation, m_registry, load(forceRefresh), this);
    // Sent after restartLoad() has been given m_operation, so that whoever reads `operation` on
    // this signal finds the new load.
    emit loadChanged();
    return m_operation;
}

void TicketsController::openTicket(qint64 ticketId)
{
    const QPointer<TicketsController> self(this);
    // The type is spelled out because forRoute() asks the QVariant for a CloseAction; a bare
    // lambda would be stored under its own type and come out empty. The guarded pointer covers a
    // list that closes before the ticket does.
    const TicketController::CloseAction reload = [self] {
        if (self)
            self->startLoad(true);
    };
    const QVariantMap params{{TicketController::idParameter, QString::number(ticketId)}};
    const QVariantMap arguments{{TicketController::runOnCloseArgument, QVariant::fromValue(reload)}};
    spawn(m_registry.get<Navigator>().open(routes::supportTicketsDetail, params, arguments),
          QStringLiteral("open ticket"));
}

void TicketsController::createTicket()
{
    m_registry.get<Navigator>().go(routes::supportTicketsCreate);
}

} // namespace ravo
