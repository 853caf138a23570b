/*
 * Turns a stored order into the values of one order card, chosen by role. Amount and creation time
 * are formatted on each read, so the model keeps only the orders themselves. An invalid index or
 * an unknown role gives an empty QVariant.
 */
#include "controllers/shop/order_list_model.h"

#include "util/currency.h"
#include "util/datetime.h"

namespace ravo {

QVariant OrderListModel::data(const QModelIndex &index, int role) const
{
    if (!holds(index))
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
        // True in the paying state alone, the same state OrdersController uses to fill its paying
        // list.
        return order.hasState(models::OrderState::paying);
    default:
        return {};
    }
}

QHash<int, QByteArray> OrderListModel::roleNames() const
{
    return {{OrderIdRole, "orderId"}, {NameRole, "name"},           {AmountRole, "amount"},
            {CreatedAtRole, "createdAt"}, {StateTextRole, "stateText"}, {PayableRole, "payable"}};
}

} // namespace ravo
