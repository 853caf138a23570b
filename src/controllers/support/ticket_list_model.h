#pragma once
// One tab of the ticket list: the tickets in the service's order, as rows a list view
// shows (title, creation time, state and its text).
#include "controllers/common/record_list_model.h"
#include "models/ticket.h"

namespace ravo {

class TicketListModel : public ravo::RecordListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("held by TicketsController")
public:
    enum Role { TicketIdRole = Qt::UserRole + 1, TitleRole, CreatedAtRole, StateRole, StateTextRole };

    using RecordListModel::RecordListModel;

    const QList<models::Ticket> &tickets() const { return m_tickets; }
    void setTickets(QList<models::Ticket> tickets) { replace(m_tickets, std::move(tickets)); }

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    qsizetype recordCount() const override { return m_tickets.size(); }

    QList<models::Ticket> m_tickets;
};

} // namespace ravo
