#pragma once
// One tab of the orders screen: orders in the service's order, as the rows an order card
// shows (name, amount as money, creation time, state and its text, whether it can be paid).
#include "models/order.h"

#include <QAbstractListModel>
#include <QtQmlIntegration/qqmlintegration.h>

namespace ravo {

class OrderListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("held by OrdersController")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role { OrderIdRole = Qt::UserRole + 1, NameRole, AmountRole, CreatedAtRole, StateTextRole, PayableRole };

    using QAbstractListModel::QAbstractListModel;

    const QList<models::Order> &orders() const { return m_orders; }
    void setOrders(QList<models::Order> orders);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    QList<models::Order> m_orders;
};

} // namespace ravo
