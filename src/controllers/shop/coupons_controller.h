#pragma once
// The user's coupons: the three tabs of the coupons screen, and the unspent ones the shop
// ranks. /personal/coupons and /plans bind it; one already registered is shared, so the
// shop opened from the coupons screen refills that screen's unspent list.
#include "controllers/common/load_operation.h"
#include "controllers/shop/coupon_list_model.h"
#include "models/coupon.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQmlIntegration/qqmlintegration.h>

namespace ravo {

class Registry;

class CouponsController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("bound to the /personal/coupons and /plans routes")
    // The coupon cards of each tab.
    Q_PROPERTY(ravo::CouponListModel *unspent READ unspentCards CONSTANT)
    Q_PROPERTY(ravo::CouponListModel *used READ usedCards CONSTANT)
    Q_PROPERTY(ravo::CouponListModel *expired READ expiredCards CONSTANT)
    Q_PROPERTY(ravo::LoadOperation *operation READ operation NOTIFY loadChanged)
public:
    static constexpr int everyCoupon = 1;
    static constexpr int unspentOnly = 0;

    explicit CouponsController(Registry &registry, QObject *parent = nullptr);

    const QList<models::Coupon> &unspent() const { return m_unspent.coupons(); }
    const QList<models::Coupon> &used() const { return m_used.coupons(); }
    const QList<models::Coupon> &expired() const { return m_expired.coupons(); }
    LoadOperation *operation() const { return m_operation; }

    // coupons.list. With `unfilter` everyCoupon the answer is sorted into the three tabs,
    // otherwise it becomes the unspent list as it came. Then remembers the highest coupon
    // id as the latest one shown. A failure passes on and changes nothing.
    QCoro::Task<bool> loadAll(bool forceRefresh, int unfilter = everyCoupon);
    QCoro::Task<bool> load(bool forceRefresh) { return loadAll(forceRefresh); }
    // The coupons screen's load (on opening, refresh and retry).
    Q_INVOKABLE ravo::LoadOperation *startLoad(bool forceRefresh);
    // "使用": to the shop.
    Q_INVOKABLE void openPlans();

    CouponListModel *unspentCards() { return &m_unspent; }
    CouponListModel *usedCards() { return &m_used; }
    CouponListModel *expiredCards() { return &m_expired; }

signals:
    void listsChanged();
    void loadChanged();

private:
    void publish(const QList<models::Coupon> &coupons, int unfilter);

    Registry &m_registry;
    CouponListModel m_unspent;
    CouponListModel m_used;
    CouponListModel m_expired;
    QPointer<LoadOperation> m_operation;
};

} // namespace ravo
