#pragma once
// One tab of the orders screen: orders in the service's order, as the rows an order card
// shows (name, amount as money, creation time, state and its text, whether it can be paid).
#include "controllers/common/record_list_model.h"
#include "models/order.h"

namespace ravo {

class OrderListModel : public ravo::RecordListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("held by OrdersController")
public:
    enum Role { OrderIdRole = Qt::UserRole + 1, NameRole, AmountRole, CreatedAtRole, StateTextRole, PayableRole };

    using RecordListModel::RecordListModel;

    const QList<models::Order> &orders() const { return m_orders; }
    void setOrders(QList<models::Order> orders) { replace(m_orders, std::move(orders)); }

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    qsizetype recordCount() const override { return m_orders.size(); }

    QList<models::Order> m_orders;
};

} // namespace ravo
