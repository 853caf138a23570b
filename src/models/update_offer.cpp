/*
 * Reads a release offer by position in UpdateOffer's field order; everything except `force` is
 * required.
 */
#include "models/update_offer.h"

#include "models/record_reader.h"

namespace ravo::models {

UpdateOffer UpdateOffer::fromJson(const QJsonValue &value, const QString &path)
{
    const RecordReader in(value, path);
    return {in.text(u"name"), in.text(u"notes"), in.text(u"uri"), in.integer(u"type"),
            in.boolean(u"force", false)};
}

} // namespace ravo::models
