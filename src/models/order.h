#pragma once
// One of the user's orders, from `orders.list`.
#include <QDateTime>
#include <QJsonValue>
#include <QString>

namespace ravo::models {

// Order states as the service numbers them.
enum class OrderState { none = 0, paying = 1, paid = 2, cancelled = 3, refunded = 4 };

class Order {
public:
    static Order fromJson(const QJsonValue &value, const QString &path = QStringLiteral("Order"));

    // sent as order_id to orders.repay
    qint64 id() const { return m_id; }
    const QString &name() const { return m_name; }
    // hundredths of the currency unit
    qint64 amount() const { return m_amount; }
    const QDateTime &createdAt() const { return m_createdAt; }
    // 1 paying, 2 paid, 3 cancelled, 4 refunded
    int state() const { return m_state; }
    bool hasState(OrderState state) const { return m_state == int(state); }
    // "", "支付中", "已支付", "已取消", "已退款"
    QString stateString() const;

    bool operator==(const Order &) const = default;

private:
    qint64 m_id = 0;
    QString m_name;
    qint64 m_amount = 0;
    QDateTime m_createdAt;
    int m_state = 0;
};

} // namespace ravo::models
