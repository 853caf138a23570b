#include "models/device.h"

#include "models/record_reader.h"

namespace ravo::models {

Device Device::fromJson(const QJsonValue &value, const QString &path)
{
    const RecordReader in(value, path);
    Device device;
    device._id = in.integer<qint64>(u"id");
    device._name = in.text(u"name");
    device._platform = in.integer(u"platform");
    if (device._platform < 0 || device._platform > 5)
        RecordReader::reject(in.memberPath(u"platform"), QStringLiteral("is not a known platform"));
    device._current = in.boolean(u"current", false);
    device._updatedAt = in.dateTime(u"updatedAt");
    return device;
}

} // namespace ravo::models
