#pragma once
// Behind the orders screen (/personal/orders): every order of the user and the same split by
// state (paid, waiting for payment, cancelled), each in the service's order, and "去支付" for
// an order still waiting: the service issues its payment again and the payment screen opens.
#include "controllers/common/load_operation.h"
#include "controllers/shop/order_list_model.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQmlIntegration/qqmlintegration.h>

namespace ravo {

class Registry;

class OrdersController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("bound to the /personal/orders route")
    Q_PROPERTY(ravo::OrderListModel *all READ all CONSTANT)
    Q_PROPERTY(ravo::OrderListModel *paid READ paid CONSTANT)
    Q_PROPERTY(ravo::OrderListModel *paying READ paying CONSTANT)
    Q_PROPERTY(ravo::OrderListModel *cancelled READ cancelled CONSTANT)
    Q_PROPERTY(ravo::LoadOperation *operation READ operation NOTIFY loadChanged)
public:
    static inline const QString orderGoneText = QStringLiteral("訂單不存在");
    static inline const QString notPayableText = QStringLiteral("無法支付");

    explicit OrdersController(Registry &registry, QObject *parent = nullptr);

    OrderListModel *all() { return &m_all; }
    OrderListModel *paid() { return &m_paid; }
    OrderListModel *paying() { return &m_paying; }
    OrderListModel *cancelled() { return &m_cancelled; }
    LoadOperation *operation() const { return m_operation; }

    // orders.list; publishes the full list, then the three state lists. True; a failure
    // passes on and leaves the lists as they were.
    QCoro::Task<bool> load(bool forceRefresh);
    Q_INVOKABLE ravo::LoadOperation *startLoad(bool forceRefresh);

    // "去支付": asks to disconnect first when connected, has the payment issued again under
    // a loading dialog and opens the payment screen with it.
    QCoro::Task<> repay(models::Order order);
    Q_INVOKABLE void repayOrder(qint64 orderId);

signals:
    void loadChanged();

private:
    void publish(QList<models::Order> orders);

    Registry &m_registry;
    OrderListModel m_all;
    OrderListModel m_paid;
    OrderListModel m_paying;
    OrderListModel m_cancelled;
    QPointer<LoadOperation> m_operation;
};

} // namespace ravo
