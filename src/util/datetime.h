#pragma once
#include <QDateTime>
#include <QString>

namespace ravo {

// "yyyy-MM-dd HH:mm:ss" of the value's own fields (no conversion to local time).
QString toLocalString(const QDateTime &value);

} // namespace ravo
