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
    qint64 id() const { return m_id; }
    // 0 fixed amount off, 1 share of the price
    int type() const { return m_type; }
    // 0 not yet used, 1 used, 2 expired, 3 invalid
    int state() const { return m_state; }
    const QString &title() const { return m_title; }
    // type 0: amount off in hundredths; type 1: payable share in two digits ("85" = 85 %).
    // Always at least two characters ("9" is kept as "09").
    const QString &discount() const { return m_discount; }
    const QString &updatedAt() const { return m_updatedAt; }
    const QString &expiresAt() const { return m_expiresAt; }
    // expiresAt() as a date-time; always valid, the reader refuses a coupon without one
    const QDateTime &expiresAtTime() const { return m_expiresAtTime; }
    // minimum order amount in hundredths for the coupon to apply
    qint64 amount() const { return m_amount; }

    bool operator==(const Coupon &) const = default;

private:
    qint64 m_id = 0;
    int m_type = 0;
    int m_state = 0;
    QString m_title;
    QString m_discount;
    QString m_updatedAt;
    QString m_expiresAt;
    QDateTime m_expiresAtTime;
    qint64 m_amount = 0;
};

} // namespace ravo::models
