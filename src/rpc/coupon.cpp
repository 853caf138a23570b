#include "rpc/coupon.h"

#include "rpc/result.h"

namespace ravo::rpc {

CouponProxy::CouponProxy(RavoDio &dio) : RavoModule(dio, QStringLiteral("coupons")) {}

QCoro::Task<QList<models::Coupon>> CouponProxy::list(int unfilter, bool forceRefresh) const
{
    return mapResult(call(QStringLiteral("list"),
                          {.params = Params{{QStringLiteral("unfilter"), unfilter}}, .forceRefresh = forceRefresh}),
                     records<models::Coupon>(QStringLiteral("coupons.list")));
}

QCoro::Task<models::CouponCheck> CouponProxy::check(qint64 couponId) const
{
    // forceRefresh is fixed to true here, whereas list takes it from its caller and sends false by
    // default.
    return mapResult(call(QStringLiteral("check"),
                          {.params = Params{{QStringLiteral("coupon_id"), couponId}}, .forceRefresh = true}),
                     record<models::CouponCheck>(QStringLiteral("coupons.check")));
}

} // namespace ravo::rpc
