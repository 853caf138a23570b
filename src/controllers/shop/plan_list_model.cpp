/*
 * Serves the shop's plan cards from stored offers, each a plan paired with its ranked coupons. The
 * texts are not stored: PlanCardFace builds them from the offer on each read, so they follow
 * whatever offer the row holds.
 */
#include "controllers/shop/plan_list_model.h"

#include "controllers/shop/plan_card_face.h"

namespace ravo {

QVariant PlanListModel::data(const QModelIndex &index, int role) const
{
    if (!holds(index))
        return {};
    const PlanOffer &offer = m_offers[index.row()];
    // The id needs no texts, so it returns before the face is built.
    if (role == PlanIdRole)
        return offer.plan.id();
    // The whole face is built even though one role is read, so a card reading seven text roles
    // builds it seven times.
    const PlanCardFace face = PlanCardFace::of(offer.plan, offer.rank);
    switch (role) {
    case TitleRole:
        return face.title;
    case PriceLineRole:
        return face.priceLine;
    case DiscountedRole:
        return face.discounted;
    case CouponLineRole:
        return face.couponLine;
    case SavedTagRole:
        return face.savedTag;
    case DescriptionRole:
        return face.description;
    case LabelsRole:
        return face.labels;
    default:
        return {};
    }
}

QHash<int, QByteArray> PlanListModel::roleNames() const
{
    return {{PlanIdRole, "planId"},         {TitleRole, "title"},         {PriceLineRole, "priceLine"},
            {DiscountedRole, "discounted"}, {CouponLineRole, "couponLine"}, {SavedTagRole, "savedTag"},
            {DescriptionRole, "description"}, {LabelsRole, "labels"}};
}

} // namespace ravo
