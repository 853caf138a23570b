#pragma once
// What each of the user's coupons is worth on one plan, and the coupons ranked best first.
#include "models/coupon.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace ravo::models {

// One coupon as it applies to one plan.
struct PartCoupon
{
    int index = 0; // position in the coupon list it was ranked from
    qint64 couponId = 0;
    QString expiresAt;
    // hundredths saved; below 1 when the coupon does not apply
    qint64 discount = 0;

    bool operator==(const PartCoupon &) const = default;
};

struct RankCoupons
{
    QList<PartCoupon> usable;
    QList<PartCoupon> unusable;

    bool operator==(const RankCoupons &) const = default;
};

// The saving of `coupon` on a price of `price` hundredths. A coupon that does not apply
// (expired, or the price under its minimum) gets a value below 1 that still orders it:
// a share coupon by minus its paid share, an amount coupon far below every share coupon.
qint64 couponValue(const Coupon &coupon, qint64 price, const QDateTime &now);

// Every coupon valued on the price, best saving first; on equal savings the one that
// expires first (by its text) leads. Split into those that save something and the rest.
RankCoupons rankCoupons(const QList<Coupon> &coupons, qint64 price, const QDateTime &now);

} // namespace ravo::models
