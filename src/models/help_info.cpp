#include "models/help_info.h"

#include "models/record_reader.h"

namespace ravo::models {

HelpInfo HelpInfo::fromJson(const QJsonValue &value, const QString &path)
{
    const RecordReader in(value, path);
    HelpInfo help;
    help._q = in.text(u"q");
    help._a = in.text(u"a");
    return help;
}

} // namespace ravo::models
