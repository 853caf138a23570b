#pragma once
// The coupons screen's three tabs: not used yet, used, and expired or invalidated.
#include "models/coupon.h"

#include <QList>

namespace ravo::models {

struct CouponTabs
{
    QList<Coupon> unspent; // server order
    QList<Coupon> used;    // last used first
    QList<Coupon> expired; // latest expiry first

    // Sorts the service's list; coupons in a state it does not know are left out.
    static CouponTabs of(const QList<Coupon> &coupons);
};

} // namespace ravo::models
