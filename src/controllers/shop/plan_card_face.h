#pragma once
// The texts of the shop: a plan's card and the purchase sheet's two rows.
#include "models/coupon_rank.h"
#include "models/plan.h"

#include <QString>
#include <QStringList>

namespace ravo {

struct PlanCardFace
{
    QString title;       // "PRO 季付 - 90天"
    QString priceLine;   // the price, and the monthly price for plans longer than 30 days
    bool discounted = false; // a coupon applies: the price line is struck through
    QString couponLine;  // the same after the best coupon
    QString savedTag;    // "已減" and the best coupon's saving
    QString description;
    QStringList labels;

    static PlanCardFace of(const models::Plan &plan, const models::RankCoupons &rank);
};

struct PurchaseSheetFace
{
    enum class Tone { normal, error, disabled };
    QString couponText;
    Tone couponTone = Tone::normal;
    QString payText; // "¥" and what is left to pay

    // `index` into the plan's usable coupons, -1 for none.
    static PurchaseSheetFace of(qint64 price, const models::RankCoupons &rank, int index);
};

} // namespace ravo
