#include "controllers/order_list_model.h"

#include "util/currency.h"
#include "util/datetime.h"

namespace ravo {

void OrderListModel::setOrders(QList<models::Order> orders)
{
    const bool countChanges = orders.size() != m_orders.size();
    beginResetModel();
    m_orders = std::move(orders);
    endResetModel();
    if (countChanges)
        emit countChanged();
}

int OrderListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_orders.size());
}

QVariant OrderListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_orders.size())
        return {};
    const models::Order &order = m_orders[index.row()];
    switch (role) {
    case OrderIdRole:
        return order.id();
    case NameRole:
        return order.name();
    case AmountRole:
        return toCurrency(order.amount());
    case CreatedAtRole:
        return toLocalString(order.createdAt());
    case StateTextRole:
        return order.stateString();
    case PayableRole:
        return order.hasState(models::OrderState::paying);
    default:
        return {};
    }
}

QHash<int, QByteArray> OrderListModel::roleNames() const
{
    // QML delegates use these names, so renaming one here breaks its bindings there.
    return {{OrderIdRole, "orderId"}, {NameRole, "name"},           {AmountRole, "amount"},
            {CreatedAtRole, "createdAt"}, {StateTextRole, "stateText"}, {PayableRole, "payable"}};
}

} // namespace ravo
