#pragma once
// What a coupon card shows: the value, the spending threshold, the expiry line and the
// state hint.
#include "models/coupon.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>

namespace ravo::models {

struct CouponFace
{
    QString prefix;  // small, before the number: "¥" for an amount off
    QString number;  // large and bold
    QString suffix;  // small, after the number: ".5折", "折" or nothing
    QString threshold;
    QString expiry;
    bool expiryUrgent = false; // expired or due within a day: shown in the error colour
    // Why a coupon cannot be used now ("已使用", "已失效", "已過期"), or "不符合使用條件" for
    // one that is valid but does not fit the purchase (shown disabled).
    QString stateHint;
    bool stateHintDisabled = false;

    static CouponFace of(const Coupon &coupon, const QDateTime &now);
    // The face with the coupon's id and title, as the coupon card reads it.
    static QVariantMap card(const Coupon &coupon, const QDateTime &now);
};

} // namespace ravo::models
