/*
 * Fills a banner from the id and the two text members of a JSON object, read through a
 * RecordReader.
 */
#include "models/banner.h"

#include "models/record_reader.h"

namespace ravo::models {

Banner Banner::fromJson(const QJsonValue &value, const QString &path)
{
    const RecordReader in(value, path);
    Banner banner;
    banner.m_id = in.integer<qint64>(u"id");
    banner.m_imageUri = in.text(u"imageUri");
    banner.m_uri = in.text(u"uri");
    return banner;
}

} // namespace ravo::models
