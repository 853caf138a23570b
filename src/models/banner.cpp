#include "models/banner.h"

#include "models/record_reader.h"

namespace ravo::models {

Banner Banner::fromJson(const QJsonValue &value, const QString &path)
{
    const RecordReader in(value, path);
    Banner banner;
    banner._id = in.integer<qint64>(u"id");
    banner._imageUri = in.text(u"imageUri");
    banner._uri = in.text(u"uri");
    return banner;
}

} // namespace ravo::models
