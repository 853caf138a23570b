/*
 * Reads the support contacts by position in SupportInfo's field order, with empty text or false
 * for absent members.
 */
#include "models/support_info.h"

#include "models/record_reader.h"

namespace ravo::models {

SupportInfo SupportInfo::fromJson(const QJsonValue &value, const QString &path)
{
    const RecordReader in(value, path);
    return {in.text(u"officialUrl", QString()), in.text(u"groupUrl", QString()),
            in.text(u"email", QString()), in.boolean(u"onlineEnabled", false)};
}

} // namespace ravo::models
