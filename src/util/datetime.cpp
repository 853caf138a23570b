/*
 * Writes a date and time as fixed-pattern text, without milliseconds.
 */
#include "util/datetime.h"

namespace ravo {

QString toLocalString(const QDateTime &value)
{
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace ravo
