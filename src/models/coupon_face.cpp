#include "models/coupon_face.h"

#include <cmath>

namespace ravo::models {

namespace {

void describeValue(const Coupon &coupon, CouponFace &face)
{
    const QString &discount = coupon.discount();
    if (coupon.type() == 0) {
        face.prefix = QStringLiteral("¥");
        face.number = QString::number(std::llround(discount.toDouble() / 100.0));
        return;
    }
    // The share that is paid, in tenths: "85" is 8.5折, "80" 8折, "08" 0.8折.
    face.number = discount.left(1);
    const QString second = discount.mid(1, 1);
    face.suffix = (second.isEmpty() || second == u'0' ? QString() : u'.' + second) + QStringLiteral("折");
}

QString thresholdText(qint64 amount)
{
    if (amount <= 0)
        return QStringLiteral("無門檻");
    return QStringLiteral("滿%1元可用").arg(amount / 100);
}

} // namespace

CouponFace CouponFace::of(const Coupon &coupon, const QDateTime &now)
{
    CouponFace face;
    describeValue(coupon, face);
    face.threshold = thresholdText(coupon.amount());
    const QDateTime &expires = coupon.expiresAtTime();
    if (now > expires) {
        face.expiry = QStringLiteral("已過期");
        face.expiryUrgent = true;
    } else if (now.secsTo(expires) <= 24 * 60 * 60) {
        face.expiry = QStringLiteral("今日到期");
        face.expiryUrgent = true;
    } else {
        face.expiry = coupon.expiresAt().left(10) + QStringLiteral("到期");
    }
    return face;
}

} // namespace ravo::models
