#include "util/human_size.h"

namespace ravo {

namespace {
constexpr qint64 MB = 1048576;

QString oneDecimal(double value)
{
    return QString::number(value, 'f', 1);
}
} // namespace

QString toHumanSize(qint64 bytes, qint64 reference)
{
    qint64 a = bytes / MB;
    const qint64 b = reference / MB;
    if (a < 1024)
        return QString::number(a) + QStringLiteral("MB");
    // Less than a MB under the reference counts as the next MB.
    if (bytes < reference && reference < bytes + MB)
        a += 1;
    double x = double(a) / 1024;
    if (x >= 1000)
        return QString::number(a / 1024) + QStringLiteral("GB");
    if (b == 0) {
        QString text = oneDecimal(x);
        if (text.endsWith(QLatin1String(".0")))
            text.chop(2);
        return text + QStringLiteral("GB");
    }
    // Below the reference but rounding up to it: show one step less.
    if (a < b && oneDecimal(x) == oneDecimal(double(b) / 1024))
        x -= 0.04903;
    return oneDecimal(x) + QStringLiteral("GB");
}

} // namespace ravo
