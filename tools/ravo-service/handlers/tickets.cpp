// Module "tickets": support tickets and their messages.
#include "api/rpc_router.h"
#include "handlers/handlers.h"
#include "state/time_text.h"

namespace ravo::service {
namespace {

constexpr int kMaxOpenTickets = 5;
constexpr int kMaxUnansweredReplies = 5;

// Reads ticket_id from the call itself, so every handler using it shares that parameter name. An
// unknown ticket and another user's ticket are refused alike. The reference points into the store,
// so changes through it are kept.
Ticket &ownTicket(RpcCall &call)
{
    const User &user = call.user();
    auto it = call.store().tickets.find(int(call.integer("ticket_id")));
    if (it == call.store().tickets.end() || it->second.userId != user.id)
        refuse(-404, QStringLiteral("問題不存在"));
    return it->second;
}

// Trimming serves only the emptiness test: the length is measured on the text as sent, and that
// text is returned with its surrounding spaces. With a limit of 32, 30 letters plus 3 spaces are
// refused. The label goes into the message the user reads.
QString boundedText(RpcCall &call, const QString &name, int maxLength, const QString &label)
{
    const QString text = call.text(name);
    if (text.trimmed().isEmpty() || text.size() > maxLength)
        refuse(-400, QStringLiteral("%1不能為空且不超過%2字").arg(label).arg(maxLength));
    return text;
}

QJsonArray responsesOf(const Ticket &ticket)
{
    QJsonArray list;
    for (const TicketResponse &response : ticket.responses)
        list.append(response.toApi());
    return list;
}

QJsonValue ticketsList(RpcCall &call)
{
    const User &user = call.user();
    QJsonArray list;
    // Highest ticket ids come first, so the list runs from the latest created to the oldest.
    for (auto it = call.store().tickets.rbegin(); it != call.store().tickets.rend(); ++it) {
        if (it->second.userId == user.id)
            list.append(it->second.toApi());
    }
    return list;
}

QJsonValue ticketsDetail(RpcCall &call)
{
    const Ticket &ticket = ownTicket(call);
    QJsonObject detail{{"ticket", ticket.toApi()}};
    // The key is left out when there are no responses, so a reader must treat its absence as an
    // empty list.
    if (!ticket.responses.isEmpty())
        detail["ticket_resps"] = responsesOf(ticket);
    return detail;
}

QJsonValue create(RpcCall &call)
{
    const User &user = call.user();
    const qint64 type = call.integer("type");
    if (type < 0 || type > 3)
        refuse(-400, QStringLiteral("參數格式錯誤: type 應為 0 至 3"));
    const QString title = boundedText(call, "title", 32, QStringLiteral("標題"));
    const QString content = boundedText(call, "content", 500, QStringLiteral("問題描述"));
    // Only this user's tickets in the open state count. With four open a fifth is accepted; with
    // five the next is refused until one leaves that state.
    const auto open = std::count_if(call.store().tickets.begin(), call.store().tickets.end(), [&](const auto &entry) {
        return entry.second.userId == user.id && entry.second.state == kTicketOpen;
    });
    // Not -401: that code means an expired session to every client guard.
    if (open >= kMaxOpenTickets)
        refuse(-403, QStringLiteral("未處理問題太多，無法提交新問題"));
    Ticket ticket;
    // The id is drawn after all checks, so refused calls leave no gaps.
    ticket.ticketId = call.store().nextId("ticket");
    ticket.userId = user.id;
    ticket.type = int(type);
    ticket.title = title;
    ticket.content = content;
    // One now() fills both fields, so a new ticket starts with equal times.
    ticket.createdAt = ticket.updatedAt = now();
    call.store().tickets[ticket.ticketId] = ticket;
    return ticket.toApi();
}

QJsonValue reply(RpcCall &call)
{
    Ticket &ticket = ownTicket(call);
    const QString content = boundedText(call, "content", 500, QStringLiteral("留言"));
    if (ticket.state == kTicketClosed)
        refuse(-403, QStringLiteral("問題已關閉，無法留言"));
    int unanswered = 0;
    // Counts the run of type 0 responses at the end, the type this method gives its own entries.
    // Types 0, 1, 0, 0 give 2, because the 1 stops the walk; a response of another type thus
    // resets the allowance.
    for (auto it = ticket.responses.crbegin(); it != ticket.responses.crend() && it->type == 0; ++it)
        ++unanswered;
    if (unanswered >= kMaxUnansweredReplies)
        refuse(-403, QStringLiteral("未處理留言太多，無法提交新留言"));
    TicketResponse response;
    response.id = call.store().nextId("ticket_resp");
    response.type = 0;
    response.content = content;
    response.createdAt = now();
    ticket.responses.append(response);
    // A reply puts the ticket back to open whatever non-closed state it had, so it counts towards
    // the limit in create again.
    ticket.state = kTicketOpen;
    ticket.updatedAt = now();
    return responsesOf(ticket);
}

// Closing is accepted in any state; closing twice only moves updatedAt. Afterwards reply refuses
// further messages, while the ticket stays in the list and can still be read.
QJsonValue close(RpcCall &call)
{
    Ticket &ticket = ownTicket(call);
    ticket.state = kTicketClosed;
    ticket.updatedAt = now();
    return QJsonValue();
}

} // namespace

void registerTicketMethods(RpcRouter &router)
{
    const QString m = QStringLiteral("tickets");
    router.add("v1", m, "tickets_list", Access::Session, ticketsList);
    router.add("v1", m, "tickets_detail", Access::Session, ticketsDetail);
    router.add("v1", m, "create", Access::Session, create);
    router.add("v1", m, "reply", Access::Session, reply);
    router.add("v1", m, "close", Access::Session, close);
}

} // namespace ravo::service
