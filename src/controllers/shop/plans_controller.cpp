/*
 * Combines the service's plans with the unspent coupons of CouponsController into one ranking per
 * plan, from which the cards, the coupon choice and the purchase read. load() awaits the coupons
 * before the plans, publishPlans() settles the levels and the selection, and rankAll() rebuilds
 * the ranks, also whenever the coupon lists change. A purchase runs from preBuy() through the
 * sheet to pay() and buy(), with m_selectedCouponIndex carrying the choice as a position in the
 * plan's usable coupons, not as a coupon id.
 */
#include "controllers/shop/plans_controller.h"

#include "controllers/shop/coupons_controller.h"
#include "controllers/shop/pay_face.h"
#include "controllers/shop/purchase_gate.h"
#include "controllers/shop/purchase_sheet.h"
#include "controllers/common/screen_load.h"
#include "core/navigator.h"
#include "core/registry.h"
#include "core/route_names.h"
#include "models/jrpc_error.h"
#include "rpc/order.h"
#include "rpc/plan.h"
#include "services/loading_dialog.h"
#include "services/service_config.h"
#include "services/setting_service.h"
#include "superio/transport.h"
#include "util/capture.h"
#include "util/messenger.h"
#include "util/spawn.h"

namespace ravo {

namespace {
const QString planComparedKey = QStringLiteral("plan_compared");
constexpr qint64 orderGoneCode = -404;

// orders.create; none when the service says the plan or the coupon is gone.
QCoro::Task<std::optional<models::Payment>> createOrder(RavoDio &dio, qint64 planId, qint64 couponId)
{
    try {
        co_return co_await rpc::OrderProxy(dio).create(planId, couponId);
    } catch (const JrpcError &error) {
        // Only the "gone" code becomes an empty result; other service errors go on to the caller,
        // which awaits this under the loading dialog.
        if (error.code() != orderGoneCode)
            throw;
    }
    co_return std::nullopt;
}

// Where a level's mark sits in a comparison row: LITE 1, PRO 2, PREMIUM 3.
int comparePosition(const QString &code)
{
    // Index 0 of a row is the feature's name, so the marks start at 1. A code other than "5" and
    // "1" lands on 3.
    return code == u"5" ? 1 : code == u"1" ? 2 : 3;
}
} // namespace

// CouponsController is fetched with get() and must already be registered, while ServiceConfig is
// optional: without it the comparison table stays empty and canCompare() is false.
PlansController::PlansController(Registry &registry, QObject *parent)
    : QObject(parent), m_registry(registry), m_coupons(&registry.get<CouponsController>()),
      m_config(registry.find<ServiceConfig>())
{
    connect(m_coupons, &CouponsController::listsChanged, this, &PlansController::rankAll);
    if (m_config)
        connect(m_config, &ServiceConfig::planCompareChanged, this, &PlansController::compareChanged);
}

PlansController::~PlansController() = default;

std::unique_ptr<PlansController> PlansController::forRoute(Registry &registry, const RouteEntry &entry)
{
    // The level is written straight to the field, since there are no cards to refill yet.
    // publishPlans() later passes it to chooseLevel() with the levels that really exist.
    auto controller = std::make_unique<PlansController>(registry);
    const QString level = entry.param(levelParameter);
    if (!level.isEmpty())
        controller->m_selectedLevel = level;
    return controller;
}

std::optional<models::Plan> PlansController::plan(qint64 planId) const
{
    for (const models::Plan &plan : m_plans) {
        if (plan.id() == planId)
            return plan;
    }
    return std::nullopt;
}

QCoro::Task<bool> PlansController::load(bool forceRefresh)
{
    const QPointer<PlansController> self(this);
    const QPointer<CouponsController> coupons = m_coupons;
    if (coupons)
        co_await coupons->loadAll(forceRefresh, CouponsController::unspentOnly);
    QList<models::Plan> plans = co_await rpc::PlanProxy(superio::dioOf(m_registry)).list(forceRefresh);
    // The reply may come after the controller is gone, in which case the plans are dropped and the
    // load still counts as done.
    if (self)
        self->publishPlans(std::move(plans));
    co_return true;
}

// The order matters: the levels must be known before one can be chosen. A changed level fills the
// cards at once with the previous ranks, and rankAll() then fills them again with the new ones;
// with an unchanged level setSelectedLevel() does nothing, so rankAll() is what shows the new
// plans.
void PlansController::publishPlans(QList<models::Plan> plans)
{
    m_plans = std::move(plans);
    m_levels = models::planLevels(m_plans);
    emit levelsChanged();
    emit compareChanged(); // its columns are the levels, and it needs plans
    setSelectedLevel(models::chooseLevel(m_levels, m_selectedLevel));
    rankAll();
    // The comparison opens by itself once per installation, when there is a choice to make.
    auto &settings = m_registry.get<SettingService>();
    // m_compareOffered stops a second opening by a later reload of this controller, without
    // relying on the stored setting, which openCompare() writes without waiting. Anything but a
    // stored true counts as not yet seen.
    if (m_levels.size() > 1 && !m_compareOffered && canCompare() && settings.getBool(planComparedKey) != true) {
        m_compareOffered = true;
        openCompare();
    }
}

void PlansController::rankAll()
{
    // One timestamp serves the whole pass, so all plans are ranked as of the same instant.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QList<models::Coupon> coupons = m_coupons ? m_coupons->unspent() : QList<models::Coupon>();
    m_ranks.clear();
    for (const models::Plan &plan : std::as_const(m_plans))
        m_ranks.insert(plan.id(), models::rankCoupons(coupons, plan.price(), now));
    // Both views copy from m_ranks, so they are refilled only after it is complete.
    fillCouponChoice();
    showCards();
}

LoadOperation *PlansController::startLoad(bool forceRefresh)
{
    restartLoad(m_operation, m_registry, load(forceRefresh), this);
    // Sent after the restart, so that whoever rereads `operation` on the signal finds the new one.
    emit loadChanged();
    return m_operation;
}

void PlansController::reloadData()
{
    restartLoad(m_operation, m_registry, reloadSteps(), this);
    emit loadChanged();
}

QCoro::Task<bool> PlansController::reloadSteps()
{
    const QPointer<PlansController> self(this);
    setReloading(true);
    std::exception_ptr failure;
    // The failure is held back so that the reloading flag is cleared on both outcomes; without
    // this a failed reload would leave the page on its animation. It is thrown again below so that
    // the load operation still sees it.
    co_await capture(load(true), failure);
    if (self)
        self->setReloading(false);
    if (failure)
        std::rethrow_exception(failure);
    co_return true;
}

void PlansController::setReloading(bool reloading)
{
    if (m_reloading == reloading)
        return;
    m_reloading = reloading;
    emit reloadingChanged();
}

// Refills the one card model with the plans of the selected level. plansChanged goes out on a mere
// level or coupon change too, and an open PurchaseSheet relies on it to refresh its texts.
void PlansController::showCards()
{
    QList<PlanOffer> offers;
    for (const models::Plan &plan : std::as_const(m_plans)) {
        if (models::levelCode(plan) == m_selectedLevel)
            offers << PlanOffer{plan, m_ranks.value(plan.id())};
    }
    m_cards.setOffers(std::move(offers));
    emit plansChanged();
}

QVariantList PlansController::levelList() const
{
    QVariantList list;
    for (const models::PlanLevel &level : m_levels)
        list << QVariantMap{{QStringLiteral("label"), level.label}, {QStringLiteral("code"), level.code}};
    return list;
}

void PlansController::setSelectedLevel(const QString &level)
{
    if (m_selectedLevel == level)
        return;
    m_selectedLevel = level;
    emit selectedLevelChanged();
    showCards();
}

void PlansController::setSelectedCouponIndex(int index)
{
    if (m_selectedCouponIndex == index)
        return;
    m_selectedCouponIndex = index;
    emit selectedCouponIndexChanged();
}

void PlansController::preBuy(qint64 planId)
{
    // The usable coupons are in rank order, so position 0 is the best one. Set before the sheet
    // exists, so its first texts already include that coupon.
    setSelectedCouponIndex(rank(planId).usable.isEmpty() ? -1 : 0);
    auto &navigator = m_registry.get<Navigator>();
    auto sheet = std::make_unique<PurchaseSheet>(*this, planId);
    // Dialog screens are looked up beside the dialogs; the sheet is the shop's own.
    QCoro::Task<QVariant> shown = navigator.openDialog(QStringLiteral("PurchaseSheet"),
                                                       QStringLiteral("../pages/widget/PurchaseBottomSheet"), sheet.get(),
                                                       RouteEntry::Kind::Sheet);
    // The dialog gets a bare pointer, so this coroutine owns the sheet until the dialog ends. Both
    // are parameters rather than captures, because parameters live in the coroutine's frame while
    // the lambda itself is gone after this statement.
    spawn([](QCoro::Task<QVariant> shown, std::unique_ptr<PurchaseSheet> sheet) -> QCoro::Task<> {
        co_await std::move(shown);
        // Dropped after the sheet's screen had its turn to let go of it.
        sheet.release()->deleteLater();
    }(std::move(shown), std::move(sheet)),
          QStringLiteral("purchase sheet"));
}

void PlansController::openCouponChoice(qint64 planId)
{
    m_registry.get<Navigator>().go(routes::plansCoupons, {{QStringLiteral("plan_id"), planId},
                                                          {QStringLiteral("coupon_idx"), m_selectedCouponIndex}});
}

// Turns ranking entries back into coupons: part.index is a position in the unspent list that was
// ranked, so parts with indexes 2 and 0 give coupons 2 and 0, in that order. The listsChanged
// connection re-ranks to keep list and indexes in step; an index outside the list is skipped.
QList<models::Coupon> PlansController::couponsOf(const QList<models::PartCoupon> &parts) const
{
    const QList<models::Coupon> coupons = m_coupons ? m_coupons->unspent() : QList<models::Coupon>();
    QList<models::Coupon> ranked;
    for (const models::PartCoupon &part : parts) {
        if (part.index >= 0 && part.index < coupons.size())
            ranked << coupons[part.index];
    }
    return ranked;
}

void PlansController::showCouponsOf(qint64 planId)
{
    m_choicePlanId = planId;
    fillCouponChoice();
}

void PlansController::fillCouponChoice()
{
    // Until showCouponsOf() names a plan the id is 0; an id without a ranking empties both lists.
    const models::RankCoupons ranked = rank(m_choicePlanId);
    m_usableCoupons.setCoupons(couponsOf(ranked.usable));
    m_unusableCoupons.setCoupons(couponsOf(ranked.unusable));
}

void PlansController::chooseCoupon(int position)
{
    // With 1 selected, choosing 1 again gives -1 (no coupon) and choosing 0 gives 0.
    setSelectedCouponIndex(position == m_selectedCouponIndex ? -1 : position);
}

qint64 PlansController::chosenCouponId(qint64 planId) const
{
    const QList<models::PartCoupon> usable = rank(planId).usable;
    const int index = m_selectedCouponIndex;
    // The index is shared by all plans, so it is checked against this plan's list: index 2 with
    // two usable coupons gives 0, no coupon.
    return index >= 0 && index < usable.size() ? usable[index].couponId : 0;
}

const QList<QStringList> &PlansController::compareTable() const
{
    // Static because a reference is returned, which must outlive the call.
    static const QList<QStringList> none;
    return m_config ? m_config->planCompare() : none;
}

bool PlansController::canCompare() const
{
    return !m_plans.isEmpty() && !compareTable().isEmpty();
}

QVariantList PlansController::compareColumns() const
{
    QVariantList columns;
    for (const models::PlanLevel &level : m_levels)
        columns << QVariantMap{{QStringLiteral("label"), level.label},
                               {QStringLiteral("width"), level.code == u"2" ? 70 : 32}};
    return columns;
}

QVariantList PlansController::compareRows() const
{
    QVariantList rows;
    for (const QStringList &row : compareTable()) {
        QVariantList marks;
        for (const models::PlanLevel &level : m_levels) {
            // For a row of a name, "1" and "0", code "5" reads index 1 and gets true, code "1"
            // reads index 2 and gets false, and other codes look for index 3, past the end, and
            // get false.
            const int position = comparePosition(level.code);
            // A short row leaves the feature out of that level.
            marks << (position < row.size() && row[position] != u"0");
        }
        rows << QVariantMap{{QStringLiteral("feature"), row.value(0)}, {QStringLiteral("marks"), marks}};
    }
    return rows;
}

void PlansController::openCompare()
{
    // The write is not awaited, so the page opens without waiting for the setting to be stored.
    spawn(m_registry.get<SettingService>().setBool(planComparedKey, true), QStringLiteral("plan compared"));
    emit compareRequested();
}

void PlansController::pay(qint64 planId)
{
    // An unknown plan is ignored. Plan and coupon id are passed by value, so a reload or a new
    // choice during the purchase does not change what is ordered.
    if (const auto chosen = plan(planId))
        spawn(buy(*chosen, chosenCouponId(planId)), QStringLiteral("buy"));
}

QCoro::Task<> PlansController::buy(models::Plan plan, qint64 couponId)
{
    const QPointer<PlansController> self(this);
    Registry &registry = m_registry;
    const bool goOn = co_await disconnectBeforePurchase(registry);
    if (!goOn)
        co_return;
    const auto created = co_await LoadingDialog::show(createOrder(superio::dioOf(m_registry), plan.id(), couponId),
                                                      QStringLiteral("正在創建訂單"));
    // Two layers of optional: the outer one is empty when the dialog got no result, the inner one
    // when createOrder() found the plan or the coupon gone.
    if (!created)
        co_return; // the loading dialog told the user
    if (!*created) {
        Messenger::show(orderGoneText);
        // The forced reload fetches coupons and plans anew, as either may be what is gone. The
        // message above shows even when the shop has closed.
        if (self)
            self->reloadData();
        co_return;
    }
    spawn(registry.get<Navigator>().open(routes::pay, {}, PayFace::arguments(**created, plan.name(), plan.price())), QStringLiteral("payment"));
}

} // namespace ravo
