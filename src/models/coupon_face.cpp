/*
 * Turns a coupon and a given time into the texts of its card. CouponFace::of fills the value,
 * threshold, state hint and expiry line in separate steps, and card() puts the result with id and
 * title into a map. The same `now` decides both the state hint and the expiry line.
 */
#include "models/coupon_face.h"

#include <cmath>

namespace ravo::models {

namespace {

void describeValue(const Coupon &coupon, CouponFace &face)
{
    const QString &discount = coupon.discount();
    if (coupon.type() == 0) {
        face.prefix = QStringLiteral("¥");
        // Hundredths become whole units, with halves rounded away from zero: "1250" is 12.5 and
        // shows 13. Text that is not a number shows 0.
        face.number = QString::number(std::llround(discount.toDouble() / 100.0));
        return;
    }
    // The share that is paid, in tenths: "85" is 8.5折, "80" 8折, "08" 0.8折.
    face.number = discount.left(1);
    // mid() past the end gives an empty string, so a missing second digit is left out just like a
    // zero.
    const QString second = discount.mid(1, 1);
    face.suffix = (second.isEmpty() || second == u'0' ? QString() : u'.' + second) + QStringLiteral("折");
}

QString thresholdText(qint64 amount)
{
    if (amount <= 0)
        return QStringLiteral("無門檻");
    // The amount is in hundredths, so 5000 reads 滿50元可用.
    return QStringLiteral("滿%1元可用").arg(amount / 100);
}

void describeState(const Coupon &coupon, const QDateTime &now, CouponFace &face)
{
    // Used and invalidated are tested before the clock, so such a coupon keeps its own hint even
    // after its expiry has passed.
    if (coupon.state() == 1) {
        face.stateHint = QStringLiteral("已使用");
    } else if (coupon.state() == 3) {
        face.stateHint = QStringLiteral("已失效");
    } else if (coupon.state() == 2 || now > coupon.expiresAtTime()) {
        face.stateHint = QStringLiteral("已過期");
    } else {
        face.stateHint = QStringLiteral("不符合使用條件");
        face.stateHintDisabled = true;
    }
}

} // namespace

CouponFace CouponFace::of(const Coupon &coupon, const QDateTime &now)
{
    CouponFace face;
    describeValue(coupon, face);
    face.threshold = thresholdText(coupon.amount());
    describeState(coupon, now, face);
    const QDateTime &expires = coupon.expiresAtTime();
    // An expiry equal to now is not yet past. The next branch covers the following 86400 seconds,
    // that limit included.
    if (now > expires) {
        face.expiry = QStringLiteral("已過期");
        face.expiryUrgent = true;
    } else if (now.secsTo(expires) <= 24 * 60 * 60) {
        face.expiry = QStringLiteral("今日到期");
        face.expiryUrgent = true;
    } else {
        // Keeps the date of a text such as "2024-03-01 08:30:00".
        face.expiry = coupon.expiresAt().left(10) + QStringLiteral("到期");
    }
    return face;
}

QVariantMap CouponFace::card(const Coupon &coupon, const QDateTime &now)
{
    const CouponFace face = of(coupon, now);
    return {{QStringLiteral("id"), coupon.id()},
            {QStringLiteral("title"), coupon.title()},
            {QStringLiteral("prefix"), face.prefix},
            {QStringLiteral("number"), face.number},
            {QStringLiteral("suffix"), face.suffix},
            {QStringLiteral("threshold"), face.threshold},
            {QStringLiteral("expiry"), face.expiry},
            {QStringLiteral("expiryUrgent"), face.expiryUrgent},
            {QStringLiteral("stateHint"), face.stateHint},
            {QStringLiteral("stateHintDisabled"), face.stateHintDisabled}};
}

} // namespace ravo::models
