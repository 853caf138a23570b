#pragma once
// Behind "留言": a message to support on the ticket of the detail screen underneath. Once
// sent, that screen shows the new messages and "待回復"; the form closes a moment later
// with "提交成功". Bound to /support/tickets/detail/response.
#include "controllers/support/ticket_form.h"

namespace ravo {

class TicketController;

class TicketReplyForm : public TicketForm
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("bound to the /support/tickets/detail/response route")
public:
    static constexpr std::chrono::milliseconds closeDelay{100};

    TicketReplyForm(Registry &registry, quint64 routeId, TicketController &ticket, QObject *parent = nullptr);
    // Replies on the ticket controller the route found (the detail screen's).
    static std::unique_ptr<TicketReplyForm> forRoute(Registry &registry, const RouteEntry &entry);

protected:
    QCoro::Task<> request() override;
    QCoro::Task<> succeeded() override;

private:
    QPointer<TicketController> m_ticket;
};

} // namespace ravo
