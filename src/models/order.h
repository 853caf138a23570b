#pragma once
// One of the user's orders, from `orders.list`.
#include <QDateTime>
#include <QJsonValue>
#include <QString>

namespace ravo::models {

class Order {
public:
    static Order fromJson(const QJsonValue &value, const QString &path = QStringLiteral("Order"));

    // sent as order_id to orders.repay
    qint64 id() const { return _id; }
    const QString &name() const { return _name; }
    // hundredths of the currency unit
    qint64 amount() const { return _amount; }
    const QDateTime &createdAt() const { return _createdAt; }
    // 1 paying, 2 paid, 3 cancelled, 4 refunded
    int state() const { return _state; }
    // "", "支付中", "已支付", "已取消", "已退款"
    QString stateString() const;

    bool operator==(const Order &) const = default;

private:
    qint64 _id = 0;
    QString _name;
    qint64 _amount = 0;
    QDateTime _createdAt;
    int _state = 0;
};

} // namespace ravo::models
