#include "models/coupon.h"

#include "models/record_reader.h"

namespace ravo::models {

Coupon Coupon::fromJson(const QJsonValue &value, const QString &path)
{
    const RecordReader in(value, path);
    Coupon coupon;
    coupon._id = in.integer<qint64>(u"id");
    coupon._type = in.integer(u"type");
    coupon._state = in.integer(u"state");
    coupon._title = in.text(u"title");
    coupon._discount = in.text(u"discount");
    if (coupon._discount.size() == 1)
        coupon._discount.prepend(u'0');
    coupon._updatedAt = in.text(u"updatedAt");
    coupon._expiresAt = in.text(u"expiresAt");
    coupon._expiresAtTime = in.dateTime(u"expiresAt");
    coupon._amount = in.integer<qint64>(u"amount", 0);
    return coupon;
}

} // namespace ravo::models
