// Module "orders": creating and re-issuing payments, polling and listing orders.
#include "api/rpc_router.h"
#include "handlers/handlers.h"
#include "state/time_text.h"

#include <QUrl>

namespace ravo::service {
namespace {

// The payment the client hands to its payment screen. The payment page is served by
// the emulator's plain HTTP port (a browser needs no certificate exception there).
QJsonObject paymentFor(RpcCall &call, const Order &order)
{
    // The plan may no longer be in the store when an order is paid again; the payment then falls
    // back to the h5 page and the alipay channel, while amount and trade number come from the
    // order.
    const Plan *plan = call.store().plan(order.planId);
    const bool h5 = !plan || plan->paymentType == QLatin1String("h5");
    const QString page = call.context().adminUrl + "/pay?out_trade_no="
        + QString::fromLatin1(QUrl::toPercentEncoding(order.outTradeNo));
    QJsonObject payment{{"amount", order.amount},
                        {"paymentChannel", plan ? plan->paymentChannel : QStringLiteral("alipay")},
                        {"paymentType", h5 ? QStringLiteral("h5") : QStringLiteral("qrcode")},
                        {"outTradeNo", order.outTradeNo},
                        {"data", page}};
    // Only the h5 type carries qrData, the same page marked with via=qr; for qrcode the data field
    // already holds the page.
    if (h5)
        payment["qrData"] = page + "&via=qr";
    return payment;
}

// A missing order and another user's order get the same refusal, so the answer does not tell
// whether the id exists. The result refers to the stored order, not to a copy.
Order &ownOrder(RpcCall &call, int orderId)
{
    const User &user = call.user();
    auto it = call.store().orders.find(orderId);
    if (it == call.store().orders.end() || it->second.userId != user.id)
        refuse(-404, QStringLiteral("訂單不存在"));
    return it->second;
}

QJsonValue create(RpcCall &call)
{
    User &user = call.user();
    const Plan *plan = call.store().plan(int(call.integer("plan_id")));
    const qint64 couponId = call.integer("user_coupon_id");
    if (!plan)
        refuse(-404, QStringLiteral("套餐不存在"));
    // The discount stays 0 for an unknown coupon, for another user's coupon and when discountFor
    // grants nothing, so one check refuses all three. Coupon id 0 means no coupon and skips this
    // block.
    int discount = 0;
    if (couponId != 0) {
        const auto coupon = call.store().coupons.find(int(couponId));
        if (coupon != call.store().coupons.end() && coupon->second.userId == user.id)
            discount = coupon->second.discountFor(plan->price, now());
        if (discount <= 0)
            refuse(-404, QStringLiteral("優惠券不可用"));
    }
    Order order;
    // The id is drawn only after plan and coupon have passed, so a refused call uses up no number.
    order.id = call.store().nextId("order");
    order.userId = user.id;
    order.planId = plan->id;
    order.name = plan->name;
    order.amount = plan->price - discount;
    // Only the coupon's id is recorded on the order; the coupon itself is not changed here.
    order.couponId = int(couponId);
    order.createdAt = now();
    order.state = kOrderPaying;
    // The order id is padded to four digits: order 7 ends in 0007, while 12345 keeps all its
    // digits. The id keeps two orders created in the same second apart.
    order.outTradeNo = QStringLiteral("RV%1%2").arg(now().toString("yyyyMMddHHmmss")).arg(order.id, 4, 10, QLatin1Char('0'));
    call.store().orders[order.id] = order;
    return paymentFor(call, order);
}

QJsonValue repay(RpcCall &call)
{
    // The stored order is reused, so amount and trade number stay as create set them and no second
    // order appears.
    const Order &order = ownOrder(call, int(call.integer("order_id")));
    if (order.state != kOrderPaying)
        refuse(-403, QStringLiteral("此訂單無法支付"));
    return paymentFor(call, order);
}

QJsonValue query(RpcCall &call)
{
    const User &user = call.user();
    const QString tradeNo = call.text("out_trade_no").trimmed();
    call.flag("force"); // a user's check and a background poll are answered alike
    const Order *order = call.store().orderByTradeNo(tradeNo);
    if (!order || order->userId != user.id)
        refuse(-404, QStringLiteral("訂單不存在"));
    return QJsonObject{{"state", order->state}, {"outTradeNo", order->outTradeNo}};
}

QJsonValue list(RpcCall &call)
{
    const User &user = call.user();
    QJsonArray list;
    // Walking the map backwards puts the highest order ids, the latest created, first.
    for (auto it = call.store().orders.rbegin(); it != call.store().orders.rend(); ++it) {
        if (it->second.userId == user.id)
            list.append(it->second.toApi());
    }
    return list;
}

} // namespace

void registerOrderMethods(RpcRouter &router)
{
    const QString m = QStringLiteral("orders");
    router.add("v1", m, "create", Access::Session, create);
    router.add("v1", m, "repay", Access::Session, repay);
    router.add("v1", m, "query", Access::Session, query);
    router.add("v2", m, "list", Access::Session, list);
}

} // namespace ravo::service
