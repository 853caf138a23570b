/*
 * Keeps a flat list of tickets for a view and swaps it as a whole in setTickets(). Views learn of
 * new rows through the model reset, and of a new length through a separate signal.
 */
#include "controllers/ticket_list_model.h"

namespace ravo {

void TicketListModel::setTickets(QList<models::Ticket> tickets)
{
    // Compared before the move, while the old list is still there. Replacing 3 tickets with 3
    // others resets the rows but sends no countChanged.
    const bool countChanges = tickets.size() != m_tickets.size();
    beginResetModel();
    m_tickets = std::move(tickets);
    endResetModel();
    // Comes after the reset has ended, so a listener that asks for the count gets the new one.
    if (countChanges)
        emit countChanged();
}

int TicketListModel::rowCount(const QModelIndex &parent) const
{
    // Rows have no children, so any valid parent has 0 rows; only the root reports the tickets.
    return parent.isValid() ? 0 : int(m_tickets.size());
}

QVariant TicketListModel::data(const QModelIndex &index, int role) const
{
    // An index kept from before a reset may point past a shorter list, so the row is checked
    // against the current size.
    if (!index.isValid() || index.row() < 0 || index.row() >= m_tickets.size())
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
