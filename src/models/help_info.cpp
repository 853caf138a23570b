/*
 * Fills a help entry from two text members of a JSON object, read through a RecordReader.
 */
#include "models/help_info.h"

#include "models/record_reader.h"

namespace ravo::models {

HelpInfo HelpInfo::fromJson(const QJsonValue &value, const QString &path)
{
    const RecordReader in(value, path);
    HelpInfo help;
    help.m_q = in.text(u"q");
    help.m_a = in.text(u"a");
    return help;
}

} // namespace ravo::models
