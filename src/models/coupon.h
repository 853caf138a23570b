#pragma once
// One of the user's coupons, from `coupons.list` and `coupons.check`.
#include <QDateTime>
#include <QJsonValue>
#include <QString>

namespace ravo::models {

class Coupon {
public:
    static Coupon fromJson(const QJsonValue &value, const QString &path = QStringLiteral("Coupon"));

    // sent as user_coupon_id to orders.create
    qint64 id() const { return _id; }
    // 0 fixed amount off, 1 share of the price
    int type() const { return _type; }
    // 0 not yet used, 1 used, 2 expired, 3 invalid
    int state() const { return _state; }
    const QString &title() const { return _title; }
    // type 0: amount off in hundredths; type 1: payable share in two digits ("85" = 85 %).
    // Always at least two characters ("9" is kept as "09").
    const QString &discount() const { return _discount; }
    const QString &updatedAt() const { return _updatedAt; }
    const QString &expiresAt() const { return _expiresAt; }
    // expiresAt() as a date-time; always valid, the reader refuses a coupon without one
    const QDateTime &expiresAtTime() const { return _expiresAtTime; }
    // minimum order amount in hundredths for the coupon to apply
    qint64 amount() const { return _amount; }

    bool operator==(const Coupon &) const = default;

private:
    qint64 _id = 0;
    int _type = 0;
    int _state = 0;
    QString _title;
    QString _discount;
    QString _updatedAt;
    QString _expiresAt;
    QDateTime _expiresAtTime;
    qint64 _amount = 0;
};

} // namespace ravo::models
