// Module "coupons": the user's coupons and the check for new ones.
#include "api/rpc_router.h"
#include "handlers/handlers.h"
#include "state/time_text.h"

namespace ravo::service {
namespace {

QJsonValue list(RpcCall &call)
{
    const User &user = call.user();
    // The coupons screen (1) sorts every coupon into its tabs; the plans screen (0)
    // only wants those not spent yet.
    const bool everything = call.integer("unfilter") == 1;
    QJsonArray list;
    for (const auto &[id, coupon] : call.store().coupons) {
        if (coupon.userId == user.id && (everything || coupon.state == kCouponUnused))
            list.append(coupon.toApi());
    }
    return list;
}

QJsonValue check(RpcCall &call)
{
    const User &user = call.user();
    const qint64 seen = call.integer("coupon_id");
    QJsonArray fresh;
    int highest = 0;
    for (const auto &[id, coupon] : call.store().coupons) {
        if (coupon.userId != user.id)
            continue;
        highest = std::max(highest, id);
        if (id > seen && coupon.state == kCouponUnused && coupon.expiresAt > now())
            fresh.append(coupon.toApi());
    }
    return QJsonObject{{"coupons", fresh}, {"id", highest}};
}

} // namespace

void registerCouponMethods(RpcRouter &router)
{
    const QString m = QStringLiteral("coupons");
    router.add("v1", m, "list", Access::Session, list);
    router.add("v1", m, "check", Access::Session, check);
}

} // namespace ravo::service
