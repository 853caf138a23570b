#pragma once
// Module "coupons".
#include "models/coupon.h"
#include "models/coupon_check.h"
#include "rpc/ravo.h"

namespace ravo::rpc {

class CouponProxy : public RavoModule {
public:
    explicit CouponProxy(RavoDio &dio);

    // `unfilter` 1 from the coupons screen, 0 from the plans screen
    QCoro::Task<QList<models::Coupon>> list(int unfilter, bool forceRefresh = false) const;
    // Coupons newer than `couponId` (the highest id seen, 0 when none).
    QCoro::Task<models::CouponCheck> check(qint64 couponId) const;
};

} // namespace ravo::rpc
