/*
 * Reads a coupon from JSON, keeping the expiry both as the service's text and as a parsed
 * date-time.
 */
#include "models/coupon.h"

#include "models/record_reader.h"

namespace ravo::models {

Coupon Coupon::fromJson(const QJsonValue &value, const QString &path)
{
    const RecordReader in(value, path);
    Coupon coupon;
    coupon.m_id = in.integer<qint64>(u"id");
    coupon.m_type = in.integer(u"type");
    coupon.m_state = in.integer(u"state");
    coupon.m_title = in.text(u"title");
    coupon.m_discount = in.text(u"discount");
    // "9" becomes "09", so code that takes the first digit as tenths reads 0.9 and not 9.
    if (coupon.m_discount.size() == 1)
        coupon.m_discount.prepend(u'0');
    coupon.m_updatedAt = in.text(u"updatedAt");
    coupon.m_expiresAt = in.text(u"expiresAt");
    coupon.m_expiresAtTime = in.dateTime(u"expiresAt");
    coupon.m_amount = in.integer<qint64>(u"amount", 0);
    return coupon;
}

} // namespace ravo::models
