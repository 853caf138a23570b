/*
 * Reads a node's connection profile from JSON, returning the defaults for null or undefined before
 * any RecordReader is made.
 */
#include "models/node_access.h"

#include "models/record_reader.h"

namespace ravo::models {

NodeAccess NodeAccess::fromJson(const QJsonValue &value, const QString &path)
{
    if (value.isNull() || value.isUndefined())
        return {};
    const RecordReader in(value, path);
    return {in.optionalText(u"uri"), in.boolean(u"allowPing", true)};
}

} // namespace ravo::models
