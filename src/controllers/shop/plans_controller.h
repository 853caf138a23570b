#pragma once
// Behind the shop (/plans): the plans on sale by level, what the user's coupons save on
// each, the comparison table, and the purchase up to the payment screen.
#include "controllers/common/load_operation.h"
#include "controllers/shop/coupon_list_model.h"
#include "controllers/shop/plan_list_model.h"
#include "models/coupon_rank.h"
#include "models/plan.h"
#include "models/plan_levels.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>
#include <optional>

namespace ravo {

class CouponsController;
class ServiceConfig;
class Registry;
class RouteEntry;

class PlansController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("bound to the /plans route")
    // The cards of the plans of the selected level, in the service's order.
    Q_PROPERTY(ravo::PlanListModel *cards READ cards CONSTANT)
    Q_PROPERTY(bool hasPlans READ hasPlans NOTIFY plansChanged)
    // [{label, code}] in the order LITE, PRO, PREMIUM, only levels that have plans.
    Q_PROPERTY(QVariantList levels READ levelList NOTIFY levelsChanged)
    Q_PROPERTY(QString selectedLevel READ selectedLevel WRITE setSelectedLevel NOTIFY selectedLevelChanged)
    // Index into the usable coupons of the plan being bought; -1 for none.
    Q_PROPERTY(int selectedCouponIndex READ selectedCouponIndex WRITE setSelectedCouponIndex NOTIFY
                   selectedCouponIndexChanged)
    // The coupon choice (/plans/coupons): the chosen plan's usable and unusable coupons in
    // rank order.
    Q_PROPERTY(ravo::CouponListModel *usableCoupons READ usableCoupons CONSTANT)
    Q_PROPERTY(ravo::CouponListModel *unusableCoupons READ unusableCoupons CONSTANT)
    Q_PROPERTY(bool reloading READ reloading NOTIFY reloadingChanged)
    Q_PROPERTY(ravo::LoadOperation *operation READ operation NOTIFY loadChanged)
    // The comparison page: whether it may open, its columns [{label, width}] and rows
    // [{feature, marks: [bool per column]}].
    Q_PROPERTY(bool canCompare READ canCompare NOTIFY compareChanged)
    Q_PROPERTY(QVariantList compareColumns READ compareColumns NOTIFY compareChanged)
    Q_PROPERTY(QVariantList compareRows READ compareRows NOTIFY compareChanged)
public:
    static inline const QString levelParameter = QStringLiteral("level");
    static inline const QString orderGoneText = QStringLiteral("套餐或優惠券不存在");

    // Needs the CouponsController the route bound before it.
    explicit PlansController(Registry &registry, QObject *parent = nullptr);
    ~PlansController() override;
    // The route's level, when given, is the one shown first if the service offers it.
    static std::unique_ptr<PlansController> forRoute(Registry &registry, const RouteEntry &entry);

    const QList<models::Plan> &plans() const { return m_plans; }
    const QList<models::PlanLevel> &levels() const { return m_levels; }
    // The ranking of the user's coupons on one plan (empty for an unknown plan).
    models::RankCoupons rank(qint64 planId) const { return m_ranks.value(planId); }
    std::optional<models::Plan> plan(qint64 planId) const;

    PlanListModel *cards() { return &m_cards; }
    bool hasPlans() const { return !m_plans.isEmpty(); }
    QVariantList levelList() const;
    QString selectedLevel() const { return m_selectedLevel; }
    void setSelectedLevel(const QString &level);
    int selectedCouponIndex() const { return m_selectedCouponIndex; }
    void setSelectedCouponIndex(int index);
    bool reloading() const { return m_reloading; }
    LoadOperation *operation() const { return m_operation; }
    bool canCompare() const;
    QVariantList compareColumns() const;
    QVariantList compareRows() const;

    // The user's unspent coupons, then the plans; publishes the plans and their levels,
    // then ranks the coupons on every plan. A failure passes on.
    QCoro::Task<bool> load(bool forceRefresh);
    // The page's load (first visit, refresh, retry).
    Q_INVOKABLE ravo::LoadOperation *startLoad(bool forceRefresh);
    // A full forced reload while the page shows only its loading animation.
    Q_INVOKABLE void reloadData();

    // "立即購買": the best usable coupon preselected, then the purchase sheet.
    Q_INVOKABLE void preBuy(qint64 planId);
    // The coupon choice of the plan being bought (/plans/coupons).
    Q_INVOKABLE void openCouponChoice(qint64 planId);
    // The coupon choice shows this plan's coupons, ranked again whenever the shop ranks.
    Q_INVOKABLE void showCouponsOf(qint64 planId);
    CouponListModel *usableCoupons() { return &m_usableCoupons; }
    CouponListModel *unusableCoupons() { return &m_unusableCoupons; }
    // A radio of the choice: selects that coupon, or clears the choice when it was selected.
    Q_INVOKABLE void chooseCoupon(int position);
    // The coupon id of the current choice on the plan; 0 for none.
    qint64 chosenCouponId(qint64 planId) const;
    // The help icon: remembers that the comparison was seen, then shows it.
    Q_INVOKABLE void openCompare();

    // The purchase: asks to disconnect first when connected, creates the order under a
    // loading dialog and opens the payment screen with it. `couponId` 0: no coupon.
    QCoro::Task<> buy(models::Plan plan, qint64 couponId);
    // The sheet's "支付" for the current choice.
    Q_INVOKABLE void pay(qint64 planId);

signals:
    void plansChanged();
    void levelsChanged();
    void selectedLevelChanged();
    void selectedCouponIndexChanged();
    void reloadingChanged();
    void loadChanged();
    void compareChanged();
    // The comparison page should show.
    void compareRequested();

private:
    QCoro::Task<bool> reloadSteps();
    void publishPlans(QList<models::Plan> plans);
    void rankAll();
    void setReloading(bool reloading);
    QList<models::Coupon> couponsOf(const QList<models::PartCoupon> &parts) const;
    void fillCouponChoice();
    void showCards();
    const QList<QStringList> &compareTable() const;

    Registry &m_registry;
    QPointer<CouponsController> m_coupons;
    ServiceConfig *m_config;
    QList<models::Plan> m_plans;
    QList<models::PlanLevel> m_levels;
    QHash<qint64, models::RankCoupons> m_ranks;
    QString m_selectedLevel;
    int m_selectedCouponIndex = -1;
    qint64 m_choicePlanId = 0;
    CouponListModel m_usableCoupons;
    PlanListModel m_cards;
    CouponListModel m_unusableCoupons;
    bool m_reloading = false;
    bool m_compareOffered = false;
    QPointer<LoadOperation> m_operation;
};

} // namespace ravo
