#pragma once
// Module "orders": creating, paying and following orders.
#include "models/order.h"
#include "models/payment.h"
#include "rpc/ravo.h"

namespace ravo::rpc {

class OrderProxy : public RavoModule {
public:
    explicit OrderProxy(RavoDio &dio);

    // `userCouponId` 0 for no coupon
    QCoro::Task<models::Payment> create(qint64 planId, qint64 userCouponId) const;
    QCoro::Task<models::Payment> repay(qint64 orderId) const;
    // The order's state (2 = paid), or -1 when the answer has none. `force`: the user asked.
    QCoro::Task<int> query(const QString &outTradeNo, bool force) const;
    QCoro::Task<QList<models::Order>> list(bool forceRefresh = false) const;
};

} // namespace ravo::rpc
