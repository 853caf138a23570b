/*
 * Builds the shop's texts from a plan, its price and its ranked coupons. The card shows the price
 * with the first usable coupon, while the purchase sheet follows the coupon picked by index.
 * Prices stay whole cents until they are formatted.
 */
#include "controllers/shop/plan_card_face.h"

#include "util/currency.h"

namespace ravo {

namespace {

// The amount, and for a plan longer than a month what it comes to per 30 days.
QString priceText(qint64 cents, int validity)
{
    QString text = toCurrency(cents);
    // 9000 cents for 90 days adds 9000 * 30 / 90 = 3000 a month. Multiplying first keeps the
    // precision, the division drops any fraction of a cent, and the condition also rules out
    // dividing by zero.
    if (validity > 30)
        text += QStringLiteral("   ") + toCurrency(cents * 30 / validity) + QStringLiteral("/月");
    return text;
}

QString describe(const models::Plan &plan)
{
    const QString devices = QString::number(plan.maxDevices()) + QStringLiteral("台設備");
    if (plan.type() == models::PlanType::lite)
        return devices;
    return QStringLiteral("贈送") + QString::number(plan.dataQuota()) + QStringLiteral("GB高速流量/月\n") + devices;
}

} // namespace

PlanCardFace PlanCardFace::of(const models::Plan &plan, const models::RankCoupons &rank)
{
    PlanCardFace face;
    face.title = plan.name() + QStringLiteral(" - ") + QString::number(plan.validity()) + QStringLiteral("天");
    face.priceLine = priceText(plan.price(), plan.validity());
    if (!rank.usable.isEmpty()) {
        // The first usable coupon is taken as the best, so the card depends on the order of
        // rank.usable.
        const qint64 best = rank.usable.first().discount;
        face.discounted = true;
        // The monthly figure follows the reduced price: 9000 less 1500 over 90 days gives 7500 and
        // 2500 a month.
        face.couponLine = priceText(plan.price() - best, plan.validity());
        face.savedTag = QStringLiteral("已減") + toCurrency(best);
    }
    face.description = describe(plan);
    if (plan.label())
        face.labels = plan.label()->split(u' ', Qt::SkipEmptyParts);
    return face;
}

PurchaseSheetFace PurchaseSheetFace::of(qint64 price, const models::RankCoupons &rank, int index)
{
    PurchaseSheetFace face;
    qint64 discount = 0;
    if (rank.usable.isEmpty()) {
        face.couponText = QStringLiteral("無可用");
        face.couponTone = Tone::disabled;
    } else if (index < 0 || index >= rank.usable.size()) {
        face.couponText = QString::number(rank.usable.size()) + QStringLiteral("張可用");
    } else {
        discount = rank.usable[index].discount;
        face.couponText = QStringLiteral("-¥") + s2Y(discount);
        face.couponTone = Tone::error;
    }
    face.payText = QStringLiteral("¥") + s2Y(price - discount);
    return face;
}

} // namespace ravo
