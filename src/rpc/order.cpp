#include "rpc/order.h"

#include "rpc/result.h"

namespace ravo::rpc {

OrderProxy::OrderProxy(RavoDio &dio) : RavoModule(dio, QStringLiteral("orders")) {}

QCoro::Task<models::Payment> OrderProxy::create(qint64 planId, qint64 userCouponId) const
{
    return mapResult(call(QStringLiteral("create"),
                          {.params = Params{{QStringLiteral("plan_id"), planId},
                                            {QStringLiteral("user_coupon_id"), userCouponId}},
                           .noCache = true}),
                     record<models::Payment>(QStringLiteral("orders.create")));
}

QCoro::Task<models::Payment> OrderProxy::repay(qint64 orderId) const
{
    return mapResult(call(QStringLiteral("repay"),
                          {.params = Params{{QStringLiteral("order_id"), orderId}}, .noCache = true}),
                     record<models::Payment>(QStringLiteral("orders.repay")));
}

QCoro::Task<int> OrderProxy::query(const QString &outTradeNo, bool force) const
{
    return mapResult(call(QStringLiteral("query"),
                          {.params = Params{{QStringLiteral("out_trade_no"), outTradeNo}, {QStringLiteral("force"), force}},
                           .noCache = true}),
                     [](const QJsonValue &result) {
                         // A null result is answered before RecordReader sees it. -1 is also the
                         // default for a record without `state`, so the caller can't tell the two
                         // cases apart.
                         if (result.isNull())
                             return -1;
                         return models::RecordReader(result, QStringLiteral("orders.query")).integer(u"state", -1);
                     });
}

QCoro::Task<QList<models::Order>> OrderProxy::list(bool forceRefresh) const
{
    // Overrides the version for this method alone: the path is /api/v2/orders/list, while the
    // others fall back to v1.
    return mapResult(call(QStringLiteral("list"), {.ver = QStringLiteral("v2"), .forceRefresh = forceRefresh}),
                     records<models::Order>(QStringLiteral("orders.list")));
}

} // namespace ravo::rpc
