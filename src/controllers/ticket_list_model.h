#pragma once
// One tab of the ticket list: the tickets in the service's order, as rows a list view
// shows (title, creation time, state and its text).
#include "models/ticket.h"

#include <QAbstractListModel>
#include <QtQmlIntegration/qqmlintegration.h>

namespace ravo {

class TicketListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("held by TicketsController")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role { TicketIdRole = Qt::UserRole + 1, TitleRole, CreatedAtRole, StateRole, StateTextRole };

    using QAbstractListModel::QAbstractListModel;

    const QList<models::Ticket> &tickets() const { return m_tickets; }
    void setTickets(QList<models::Ticket> tickets);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    QList<models::Ticket> m_tickets;
};

} // namespace ravo
