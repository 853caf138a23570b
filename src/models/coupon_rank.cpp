/*
 * Values each coupon against one price, sorts by that value and splits the result at a saving of
 * one hundredth. Both lists keep the sorted order, and each entry's index leads back to the input
 * list.
 */
#include "models/coupon_rank.h"

#include <algorithm>

namespace ravo::models {

qint64 couponValue(const Coupon &coupon, qint64 price, const QDateTime &now)
{
    const qint64 d = coupon.discount().toLongLong(); // unreadable text counts as 0
    const bool percentage = coupon.type() != 0;
    if (now > coupon.expiresAtTime() || price < coupon.amount())
        return percentage ? -d : d - 100000;
    // A paid share of 85 on a price of 2000 saves 15 * 2000 / 100 = 300.
    if (percentage)
        return (100 - d) * price / 100; // floor for the non-negative values a share gives
    // The saving is capped at the price: 3000 off 2000 counts as 2000.
    return std::min(d, price);
}

RankCoupons rankCoupons(const QList<Coupon> &coupons, qint64 price, const QDateTime &now)
{
    QList<PartCoupon> parts;
    parts.reserve(coupons.size());
    for (int i = 0; i < coupons.size(); ++i) {
        const Coupon &coupon = coupons[i];
        parts.append({i, coupon.id(), coupon.expiresAt(), couponValue(coupon, price, now)});
    }
    std::stable_sort(parts.begin(), parts.end(), [](const PartCoupon &a, const PartCoupon &b) {
        if (a.discount != b.discount)
            return a.discount > b.discount;
        return a.expiresAt < b.expiresAt;
    });
    RankCoupons rank;
    for (const PartCoupon &part : parts)
        (part.discount >= 1 ? rank.usable : rank.unusable).append(part);
    return rank;
}

} // namespace ravo::models
