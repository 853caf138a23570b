#pragma once
// Money arrives in hundredths of the currency unit.
#include <QString>

namespace ravo {

// With the currency symbol and grouping of the current locale.
QString toCurrency(qint64 cents);
// Whole units, halves away from zero ("250" gives "3"). Text that is not a number is
// returned as it came.
QString s2Y(const QString &cents);
// Exactly two decimals (250 gives "2.50").
QString s2Y(qint64 cents);

} // namespace ravo
