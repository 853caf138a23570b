#pragma once
// What a coupon card shows: the value, the spending threshold and the expiry line.
#include "models/coupon.h"

#include <QDateTime>
#include <QString>

namespace ravo::models {

struct CouponFace
{
    QString prefix;  // small, before the number: "¥" for an amount off
    QString number;  // large and bold
    QString suffix;  // small, after the number: ".5折", "折" or nothing
    QString threshold;
    QString expiry;
    bool expiryUrgent = false; // expired or due within a day: shown in the error colour

    static CouponFace of(const Coupon &coupon, const QDateTime &now);
};

} // namespace ravo::models
