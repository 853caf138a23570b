/*
 * Supplies the two steps that TicketForm::send() leaves open for a reply. The request goes through
 * the detail screen's controller, so that screen's ticket is updated by the same call.
 */
#include "controllers/support/ticket_reply_form.h"

#include "controllers/support/ticket_controller.h"
#include "core/navigator.h"
#include "core/registry.h"
#include "util/messenger.h"

#include <QCoroTimer>

#include <stdexcept>

namespace ravo {

TicketReplyForm::TicketReplyForm(Registry &registry, quint64 routeId, TicketController &ticket, QObject *parent)
    : TicketForm(registry, routeId, QStringLiteral("未處理留言太多，無法提交新留言"), parent), m_ticket(&ticket)
{
}

std::unique_ptr<TicketReplyForm> TicketReplyForm::forRoute(Registry &registry, const RouteEntry &entry)
{
    return std::make_unique<TicketReplyForm>(registry, entry.id(), registry.get<TicketController>());
}

QCoro::Task<> TicketReplyForm::request()
{
    // The throw is stored in this task and surfaces where it is awaited, so send() treats it like
    // a failed request.
    if (!m_ticket)
        throw std::logic_error("the ticket of this reply is gone");
    co_await m_ticket->response(content());
}

QCoro::Task<> TicketReplyForm::succeeded()
{
    const QPointer<TicketReplyForm> self(this);
    co_await QCoro::sleepFor(closeDelay);
    // The user may have left during the delay; then there is no message, and no navigation from a
    // form that no longer exists.
    if (!self)
        co_return;
    Messenger::show(QStringLiteral("提交成功"));
    leave();
}

} // namespace ravo
