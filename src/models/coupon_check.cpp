/*
 * Reads the coupon list and the highest id from one JSON answer, handing each array item with its
 * own path to Coupon::fromJson.
 */
#include "models/coupon_check.h"

#include "models/record_reader.h"

namespace ravo::models {

CouponCheck CouponCheck::fromJson(const QJsonValue &value, const QString &path)
{
    const RecordReader in(value, path);
    CouponCheck check;
    check.coupons = in.list(u"coupons", [](const QJsonValue &item, const QString &itemPath) {
        return Coupon::fromJson(item, itemPath);
    });
    check.id = in.integer<qint64>(u"id");
    return check;
}

} // namespace ravo::models
