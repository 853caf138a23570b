#pragma once
// Behind the ticket list ("問題反饋"): every ticket of the user and the same split by state,
// each in the service's order. Bound to /support/tickets.
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQmlIntegration/qqmlintegration.h>

#include "controllers/common/load_operation.h"
#include "controllers/support/ticket_list_model.h"

namespace ravo {

class Registry;

class TicketsController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("bound to the /support/tickets route")
    Q_PROPERTY(ravo::TicketListModel *all READ all CONSTANT)
    Q_PROPERTY(ravo::TicketListModel *awaiting READ awaiting CONSTANT)
    Q_PROPERTY(ravo::TicketListModel *replied READ replied CONSTANT)
    Q_PROPERTY(ravo::TicketListModel *closed READ closed CONSTANT)
    // The latest load; a reload this controller starts itself shows here first.
    Q_PROPERTY(ravo::LoadOperation *operation READ operation NOTIFY loadChanged)
public:
    explicit TicketsController(Registry &registry, QObject *parent = nullptr);

    TicketListModel *all() { return &m_all; }
    TicketListModel *awaiting() { return &m_awaiting; }
    TicketListModel *replied() { return &m_replied; }
    TicketListModel *closed() { return &m_closed; }
    LoadOperation *operation() const { return m_operation; }

    // tickets.tickets_list; publishes the full list, then the three state lists. True;
    // a failure passes on and leaves the lists as they were.
    QCoro::Task<bool> load(bool forceRefresh);
    // The screen's load (first visit, refresh, and the reload after a changed ticket).
    Q_INVOKABLE ravo::LoadOperation *startLoad(bool forceRefresh);

    // Opens a ticket's detail; when a reply or a close changed it there, this list reloads
    // as that screen closes.
    Q_INVOKABLE void openTicket(qint64 ticketId);
    Q_INVOKABLE void createTicket();

signals:
    void loadChanged();

private:
    void publish(QList<models::Ticket> tickets);

    Registry &m_registry;
    TicketListModel m_all;
    TicketListModel m_awaiting;
    TicketListModel m_replied;
    TicketListModel m_closed;
    QPointer<LoadOperation> m_operation;
};

} // namespace ravo
