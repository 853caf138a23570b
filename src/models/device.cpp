/*
 * Reads one signed-in device from JSON. A platform number outside 0 to 5 is rejected under that
 * member's path, so platform() stays within the documented values for devices read here.
 */
#include "models/device.h"

#include "models/record_reader.h"

namespace ravo::models {

Device Device::fromJson(const QJsonValue &value, const QString &path)
{
    const RecordReader in(value, path);
    Device device;
    device.m_id = in.integer<qint64>(u"id");
    device.m_name = in.text(u"name");
    device.m_platform = in.integer(u"platform");
    if (device.m_platform < 0 || device.m_platform > 5)
        RecordReader::reject(in.memberPath(u"platform"), QStringLiteral("is not a known platform"));
    device.m_current = in.boolean(u"current", false);
    device.m_updatedAt = in.dateTime(u"updatedAt");
    return device;
}

} // namespace ravo::models
