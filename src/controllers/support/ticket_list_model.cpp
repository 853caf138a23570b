/*
 * Answers a view's queries for one tab of tickets: roleNames() gives each role the name a QML
 * delegate uses, and data() maps the same role to a field of the ticket. A new role needs an entry
 * in both.
 */
#include "controllers/support/ticket_list_model.h"

namespace ravo {

QVariant TicketListModel::data(const QModelIndex &index, int role) const
{
    // Must come before the list access: an index the model does not hold gets an empty value
    // instead of reading outside m_tickets.
    if (!holds(index))
        return {};
    const models::Ticket &ticket = m_tickets[index.row()];
    switch (role) {
    case TicketIdRole:
        return ticket.ticketId();
    case TitleRole:
        return ticket.title();
    case CreatedAtRole:
        return ticket.createdAt();
    case StateRole:
        return ticket.state();
    case StateTextRole:
        return ticket.stateText();
    default:
        return {};
    }
}

QHash<int, QByteArray> TicketListModel::roleNames() const
{
    return {{TicketIdRole, "ticketId"},
            {TitleRole, "title"},
            {CreatedAtRole, "createdAt"},
            {StateRole, "state"},
            {StateTextRole, "stateText"}};
}

} // namespace ravo
