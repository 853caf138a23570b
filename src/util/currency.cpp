/*
 * Formats amounts in cents as locale currency, as rounded whole units or as text with two
 * decimals.
 */
#include "util/currency.h"

#include <QLocale>

#include <cmath>

namespace ravo {

QString toCurrency(qint64 cents)
{
    return QLocale().toCurrencyString(double(cents) / 100);
}

QString s2Y(const QString &cents)
{
    bool ok = false;
    const double value = cents.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return cents;
    // std::round rounds halves away from zero.
    return QString::number(qint64(std::round(value / 100)));
}

QString s2Y(qint64 cents)
{
    // The sign is written separately because -5 / 100 is 0: -5 gives "-0.05".
    const qint64 magnitude = cents < 0 ? -cents : cents;
    return QStringLiteral("%1%2.%3")
        .arg(cents < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 100)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

} // namespace ravo
