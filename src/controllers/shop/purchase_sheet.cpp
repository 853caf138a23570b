/*
 * Holds no copy of price or choice: each text is worked out anew from PlansController on reading,
 * and that controller's signals tell the bindings when to read again. The sheet's two actions go
 * back to the same controller with the plan's id.
 */
#include "controllers/shop/purchase_sheet.h"

#include "controllers/shop/plan_card_face.h"
#include "controllers/shop/plans_controller.h"
#include "util/messenger.h"

namespace ravo {

namespace {
PurchaseSheetFace faceOf(const PlansController *plans, qint64 planId)
{
    const auto plan = plans ? plans->plan(planId) : std::nullopt;
    // A closed shop or a plan dropped by a reload gives a default face.
    if (!plan)
        return {};
    return PurchaseSheetFace::of(plan->price(), plans->rank(planId), plans->selectedCouponIndex());
}
} // namespace

PurchaseSheet::PurchaseSheet(PlansController &plans, qint64 planId, QObject *parent)
    : QObject(parent), m_plans(&plans), m_planId(planId)
{
    connect(&plans, &PlansController::selectedCouponIndexChanged, this, &PurchaseSheet::changed);
    connect(&plans, &PlansController::plansChanged, this, &PurchaseSheet::changed);
}

QString PurchaseSheet::couponText() const
{
    return faceOf(m_plans, m_planId).couponText;
}

int PurchaseSheet::couponTone() const
{
    return int(faceOf(m_plans, m_planId).couponTone);
}

QString PurchaseSheet::payText() const
{
    return faceOf(m_plans, m_planId).payText;
}

void PurchaseSheet::chooseCoupon()
{
    if (m_plans)
        m_plans->openCouponChoice(m_planId);
}

void PurchaseSheet::pay()
{
    if (auto *host = DialogHost::current())
        host->closeDialog(this, {});
    // Still valid after closeDialog(), since preBuy() frees the sheet through deleteLater().
    if (m_plans)
        m_plans->pay(m_planId);
}

} // namespace ravo
