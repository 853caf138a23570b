/*
 * Answers a coupon card's reads by row and role. A valid row's id and title come straight from the
 * stored coupon, while the other roles are read from a CouponFace built for that one call. The
 * names in roleNames are what QML binds to, so a new role needs an entry there as well as a case
 * in data.
 */
#include "controllers/shop/coupon_list_model.h"

#include "models/coupon_face.h"

namespace ravo {

QVariant CouponListModel::data(const QModelIndex &index, int role) const
{
    if (!holds(index))
        return {};
    const models::Coupon &coupon = m_coupons[index.row()];
    if (role == CouponIdRole)
        return coupon.id();
    if (role == TitleRole)
        return coupon.title();
    // Made from the current UTC time on each read, so the same coupon can read differently later.
    // The two roles above return before this work.
    const models::CouponFace face = models::CouponFace::of(coupon, QDateTime::currentDateTimeUtc());
    switch (role) {
    case PrefixRole:
        return face.prefix;
    case NumberRole:
        return face.number;
    case SuffixRole:
        return face.suffix;
    case ThresholdRole:
        return face.threshold;
    case ExpiryRole:
        return face.expiry;
    case ExpiryUrgentRole:
        return face.expiryUrgent;
    case StateHintRole:
        return face.stateHint;
    case StateHintDisabledRole:
        return face.stateHintDisabled;
    default:
        return {};
    }
}

QHash<int, QByteArray> CouponListModel::roleNames() const
{
    return {{CouponIdRole, "couponId"},       {TitleRole, "title"},
            {PrefixRole, "prefix"},           {NumberRole, "number"},
            {SuffixRole, "suffix"},           {ThresholdRole, "threshold"},
            {ExpiryRole, "expiry"},           {ExpiryUrgentRole, "expiryUrgent"},
            {StateHintRole, "stateHint"},     {StateHintDisabledRole, "stateHintDisabled"}};
}

} // namespace ravo
