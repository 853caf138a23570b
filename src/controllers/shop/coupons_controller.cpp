/*
 * Fetches the user's coupons and deals them out to the three list models that QML binds to. A load
 * awaits the service, publishes the answer, then records the highest coupon id in the user's
 * settings.
 */
#include "controllers/shop/coupons_controller.h"

#include "controllers/common/screen_load.h"
#include "core/navigator.h"
#include "core/registry.h"
#include "core/route_names.h"
#include "models/coupon_tabs.h"
#include "rpc/coupon.h"
#include "services/setting_service.h"
#include "superio/transport.h"

#include <algorithm>

namespace ravo {

namespace {
const QString latestCouponKey = QStringLiteral("latest_coupon");
} // namespace

CouponsController::CouponsController(Registry &registry, QObject *parent) : QObject(parent), m_registry(registry) {}

QCoro::Task<bool> CouponsController::loadAll(bool forceRefresh, int unfilter)
{
    // The controller may be destroyed while the request is pending. The guard skips publishing
    // then, and the local registry reference still lets the id be saved without touching a member.
    const QPointer<CouponsController> self(this);
    Registry &registry = m_registry;
    const QList<models::Coupon> coupons =
        co_await rpc::CouponProxy(superio::dioOf(m_registry)).list(unfilter, forceRefresh);
    if (self)
        self->publish(coupons, unfilter);

    // Starting from 0 means an empty answer writes nothing. The stored id only moves up: ids 7, 12
    // and 9 over a stored 10 save 12, while over a stored 12 nothing is written.
    qint64 highest = 0;
    for (const models::Coupon &coupon : coupons)
        highest = std::max(highest, coupon.id());
    auto &settings = registry.get<SettingService>();
    if (highest > 0 && highest > settings.getUserInt(latestCouponKey).value_or(0))
        co_await settings.setUserInt(latestCouponKey, highest);
    co_return true;
}

void CouponsController::publish(const QList<models::Coupon> &coupons, int unfilter)
{
    if (unfilter == everyCoupon) {
        models::CouponTabs tabs = models::CouponTabs::of(coupons);
        m_unspent.setCoupons(std::move(tabs.unspent));
        m_used.setCoupons(std::move(tabs.used));
        m_expired.setCoupons(std::move(tabs.expired));
    } else {
        // Only the unspent list is replaced here; the used and expired lists keep what they held.
        m_unspent.setCoupons(coupons);
    }
    emit listsChanged();
}

LoadOperation *CouponsController::startLoad(bool forceRefresh)
{
    restartLoad(m_operation, m_registry, load(forceRefresh), this);
    emit loadChanged();
    return m_operation;
}

void CouponsController::openPlans()
{
    m_registry.get<Navigator>().go(routes::plans);
}

} // namespace ravo
