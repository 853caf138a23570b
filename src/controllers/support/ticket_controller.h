#pragma once
// Behind one ticket's detail and its reply form: the ticket with its messages (a
// placeholder until they arrive), reply and close, and whether either changed it. Bound to
// /support/tickets/detail for the route's `id`; an action handed over as the route
// argument `runOnClose` runs once the controller goes, if the ticket changed.
#include "models/ticket.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <functional>

namespace ravo {

class LoadOperation;
class Registry;
class RouteEntry;

class TicketController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("bound to the /support/tickets/detail route")
    Q_MOC_INCLUDE("controllers/common/load_operation.h")
    Q_PROPERTY(QString ticketId READ ticketId CONSTANT)
    Q_PROPERTY(int state READ state NOTIFY ticketChanged)
    Q_PROPERTY(QString stateText READ stateText NOTIFY ticketChanged)
    Q_PROPERTY(QString title READ title NOTIFY ticketChanged)
    Q_PROPERTY(QString content READ content NOTIFY ticketChanged)
    Q_PROPERTY(QString createdAt READ createdAt NOTIFY ticketChanged)
    // [{mine, content, createdAt}] in order; `mine` for what the user wrote.
    Q_PROPERTY(QVariantList responses READ responses NOTIFY ticketChanged)
    // Only an open ticket (awaiting or replied) can be closed.
    Q_PROPERTY(bool closable READ closable NOTIFY ticketChanged)
    Q_PROPERTY(bool changed READ changed NOTIFY ticketChanged)
public:
    using CloseAction = std::function<void()>;
    static inline const QString idParameter = QStringLiteral("id");
    static inline const QString runOnCloseArgument = QStringLiteral("runOnClose");

    TicketController(Registry &registry, QString ticketId, CloseAction runOnClose = {}, QObject *parent = nullptr);
    // For a route: the id from its parameter ("0" when absent), the action from its argument.
    static std::unique_ptr<TicketController> forRoute(Registry &registry, const RouteEntry &entry);
    ~TicketController() override;

    QString ticketId() const { return m_ticketId; }
    const models::Ticket &ticket() const { return m_ticket; }
    int state() const { return m_ticket.state(); }
    QString stateText() const { return m_ticket.stateText(); }
    QString title() const { return m_ticket.title(); }
    QString content() const { return m_ticket.content(); }
    QString createdAt() const { return m_ticket.createdAt(); }
    QVariantList responses() const;
    bool closable() const;
    bool changed() const { return m_changed; }

    // tickets.tickets_detail; publishes the ticket with its messages. True; failures pass on.
    QCoro::Task<bool> loadTicket();
    Q_INVOKABLE ravo::LoadOperation *startLoad();

    // tickets.reply: the ticket now has the returned messages and awaits support.
    QCoro::Task<> response(QString content);
    // tickets.close: the ticket is closed, its messages kept.
    QCoro::Task<> close();

    // The close icon: asks first, then closes; a failed close changes nothing and says nothing.
    Q_INVOKABLE void askToClose();
    Q_INVOKABLE void openReply();

signals:
    void ticketChanged();

private:
    qint64 numericId() const;
    void publish(models::Ticket ticket, bool change);

    Registry &m_registry;
    QString m_ticketId;
    CloseAction m_runOnClose;
    models::Ticket m_ticket = models::Ticket::placeholder();
    bool m_changed = false;
    QPointer<LoadOperation> m_operation;
};

} // namespace ravo
