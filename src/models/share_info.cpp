/*
 * Fills ShareInfo by position, so these reads must keep the order of its fields; swapping two
 * texts would still compile.
 */
#include "models/share_info.h"

#include "models/record_reader.h"

namespace ravo::models {

ShareInfo ShareInfo::fromJson(const QJsonValue &value, const QString &path)
{
    const RecordReader in(value, path);
    return {in.text(u"url", QString()), in.text(u"message", QString()), in.text(u"rules", QString()),
            in.integer(u"inviteUsers", 0), in.integer(u"rewards", 0)};
}

} // namespace ravo::models
