#pragma once
// Coupons as the coupon cards show them (value, threshold, expiry line or state hint), in
// the order given; each row's texts are made when read, so "今日到期" follows the clock.
#include "controllers/common/record_list_model.h"
#include "models/coupon.h"

namespace ravo {

class CouponListModel : public ravo::RecordListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("held by the coupons and shop controllers")
public:
    enum Role {
        CouponIdRole = Qt::UserRole + 1,
        TitleRole,
        PrefixRole,
        NumberRole,
        SuffixRole,
        ThresholdRole,
        ExpiryRole,
        ExpiryUrgentRole,
        StateHintRole,
        StateHintDisabledRole,
    };

    using RecordListModel::RecordListModel;

    const QList<models::Coupon> &coupons() const { return m_coupons; }
    void setCoupons(QList<models::Coupon> coupons) { replace(m_coupons, std::move(coupons)); }

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    qsizetype recordCount() const override { return m_coupons.size(); }

    QList<models::Coupon> m_coupons;
};

} // namespace ravo
