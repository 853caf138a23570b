#pragma once
// The answer of `coupons.check`: coupons newer than the last one seen.
#include "models/coupon.h"

#include <QList>

namespace ravo::models {

struct CouponCheck {
    QList<Coupon> coupons;
    // the highest coupon id now
    qint64 id = 0;

    static CouponCheck fromJson(const QJsonValue &value, const QString &path = QStringLiteral("CouponCheck"));
};

} // namespace ravo::models
