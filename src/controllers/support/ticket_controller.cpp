/*
 * Holds one ticket as a value that is replaced whole: loading, replying and closing each end in
 * publish(), which stores the new ticket and emits ticketChanged once. Only a reply or a close
 * counts as a change, and that flag decides whether the destructor runs the action handed over by
 * the opener. askToClose() puts a dialog and a session guard around close(); response() has
 * neither, so its caller has to deal with failures.
 */
#include "controllers/support/ticket_controller.h"

#include "controllers/common/load_operation.h"
#include "controllers/common/screen_load.h"
#include "core/navigator.h"
#include "core/registry.h"
#include "core/route_names.h"
#include "rpc/ticket.h"
#include "services/guards.h"
#include "superio/transport.h"
#include "util/capture.h"
#include "util/logger.h"
#include "util/messenger.h"
#include "util/spawn.h"

#include <QTimer>

namespace ravo {

TicketController::TicketController(Registry &registry, QString ticketId, CloseAction runOnClose, QObject *parent)
    : QObject(parent), m_registry(registry), m_ticketId(std::move(ticketId)), m_runOnClose(std::move(runOnClose))
{
}

std::unique_ptr<TicketController> TicketController::forRoute(Registry &registry, const RouteEntry &entry)
{
    // A missing argument, or one that cannot be converted to CloseAction, yields an empty
    // function, which the destructor skips.
    return std::make_unique<TicketController>(
        registry, entry.param(idParameter, QStringLiteral("0")),
        entry.arguments().value(runOnCloseArgument).value<CloseAction>());
}

// The zero timer runs the action in a later turn of the event loop, when this destructor has
// finished. The action is moved into the timer because the member itself does not live that long.
TicketController::~TicketController()
{
    // The screen that opened this ticket learns of the change once this one is gone.
    if (m_changed && m_runOnClose)
        QTimer::singleShot(0, std::move(m_runOnClose));
}

bool TicketController::closable() const
{
    return m_ticket.hasState(models::TicketState::awaiting) || m_ticket.hasState(models::TicketState::replied);
}

qint64 TicketController::numericId() const
{
    // An id that is no number asks for ticket 0, which the service does not have.
    return m_ticketId.toLongLong();
}

void TicketController::publish(models::Ticket ticket, bool change)
{
    m_ticket = std::move(ticket);
    // Once set, the flag stays set: a reply followed by a plain reload gives true || false, so the
    // opener is still told.
    m_changed = m_changed || change;
    emit ticketChanged();
}

QCoro::Task<bool> TicketController::loadTicket()
{
    co_await forOwner(this, rpc::TicketProxy(superio::dioOf(m_registry)).ticketsDetail(numericId()),
                      [](TicketController &self, models::Ticket ticket) { self.publish(std::move(ticket), false); });
    co_return true;
}

LoadOperation *TicketController::startLoad()
{
    return restartLoad(m_operation, m_registry, loadTicket(), this);
}

QCoro::Task<> TicketController::response(QString content)
{
    co_await forOwner(this, rpc::TicketProxy(superio::dioOf(m_registry)).reply(numericId(), content),
                      [](TicketController &self, QList<models::TicketResp> responses) {
                          // The new messages and the new state go into one value before
                          // publishing, so no view sees the reply next to the old state.
                          self.publish(self.m_ticket.withResponses(std::move(responses))
                                           .withState(models::TicketState::awaiting),
                                       true);
                      });
}

QCoro::Task<> TicketController::close()
{
    co_await forOwner(this, rpc::TicketProxy(superio::dioOf(m_registry)).close(numericId()), [](TicketController &self) {
        self.publish(self.m_ticket.withState(models::TicketState::closed), true);
    });
}

void TicketController::askToClose()
{
    // The pointer and the registry are parameters, not captures: parameters are kept in the
    // coroutine's frame, while captures would live in this lambda object, which is gone once
    // askToClose() returns with the dialog still open.
    auto confirmThenClose = [](QPointer<TicketController> self, Registry &registry) -> QCoro::Task<> {
        AppAlertDialog::Options options;
        options.title = QStringLiteral("關閉該問題？");
        options.okLabel = QStringLiteral("確定");
        options.cancelLabel = QStringLiteral("取消");
        const std::optional<bool> confirmed =
            co_await AppAlertDialog::show(QStringLiteral("關閉該問題反饋即表示該問題已解決"), std::move(options));
        // Three outcomes end here: the controller went away behind the dialog, the user declined
        // (false), or the dialog gave no answer (no value). Only an explicit true goes on.
        if (!self || confirmed != true)
            co_return;
        std::exception_ptr failure;
        // close() publishes only after the service has answered, so a failure leaves m_ticket and
        // m_changed untouched and a log line is enough.
        co_await capture(sessionGuard(registry, self->close()), failure);
        if (failure)
            qCWarning(lcApp) << "closing the ticket failed; it stays as it was";
    };
    spawn(confirmThenClose(this, m_registry), QStringLiteral("close ticket"));
}

void TicketController::openReply()
{
    m_registry.get<Navigator>().go(routes::supportTicketsDetailResponse, {{idParameter, m_ticketId}});
}

QVariantList TicketController::responses() const
{
    QVariantList list;
    for (const models::TicketResp &response : m_ticket.responses()) {
        // Type 0 marks the user's own message; any other type is shown as not theirs.
        list << QVariantMap{{QStringLiteral("mine"), response.type() == 0},
                            {QStringLiteral("content"), response.content()},
                            {QStringLiteral("createdAt"), response.createdAt()}};
    }
    return list;
}

} // namespace ravo
