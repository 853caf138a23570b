#pragma once
// The shop's plan cards of one level, in the service's order, each with what the user's best
// coupon makes of its price.
#include "controllers/common/record_list_model.h"
#include "models/coupon_rank.h"
#include "models/plan.h"

namespace ravo {

// A plan with the ranking of the user's coupons on it.
struct PlanOffer
{
    models::Plan plan;
    models::RankCoupons rank;
};

class PlanListModel : public ravo::RecordListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("held by PlansController")
public:
    enum Role {
        PlanIdRole = Qt::UserRole + 1,
        TitleRole,
        PriceLineRole,
        DiscountedRole,
        CouponLineRole,
        SavedTagRole,
        DescriptionRole,
        LabelsRole,
    };

    using RecordListModel::RecordListModel;

    void setOffers(QList<PlanOffer> offers) { replace(m_offers, std::move(offers)); }

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    qsizetype recordCount() const override { return m_offers.size(); }

    QList<PlanOffer> m_offers;
};

} // namespace ravo
