/*
 * Distributes coupons over three lists by the service's state alone, then puts the used and the
 * expired ones in descending order of their date texts. The clock is not consulted, so a coupon
 * past its expiry stays in unspent while its state is 0.
 */
#include "models/coupon_tabs.h"

#include <algorithm>

namespace ravo::models {

CouponTabs CouponTabs::of(const QList<Coupon> &coupons)
{
    CouponTabs tabs;
    for (const Coupon &coupon : coupons) {
        switch (coupon.state()) {
        case 0:
            tabs.unspent.append(coupon);
            break;
        case 1:
            tabs.used.append(coupon);
            break;
        case 2:
        case 3:
            tabs.expired.append(coupon);
            break;
        default:
            break;
        }
    }
    // The service writes its date-times in one form, so their texts order like the times.
    std::stable_sort(tabs.used.begin(), tabs.used.end(),
                     [](const Coupon &a, const Coupon &b) { return a.updatedAt() > b.updatedAt(); });
    // Being stable, the sort leaves coupons with equal expiry texts in the service's order.
    std::stable_sort(tabs.expired.begin(), tabs.expired.end(),
                     [](const Coupon &a, const Coupon &b) { return a.expiresAt() > b.expiresAt(); });
    return tabs;
}

} // namespace ravo::models
