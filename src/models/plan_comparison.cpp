/*
 * Turns the nested JSON lists of a comparison table into rows of strings. Each row and cell
 * carries its own path, so an error can point to, say, "PlanComparison[2][0]".
 */
#include "models/plan_comparison.h"

#include "models/record_reader.h"

#include <QLocale>

#include <cmath>

namespace ravo::models {

namespace {

QString cellText(const QJsonValue &cell, const QString &path)
{
    switch (cell.type()) {
    case QJsonValue::String:
        return cell.toString();
    case QJsonValue::Double: {
        // The bound is 2^53: below it a double holds every whole number exactly and the cast to
        // qint64 cannot overflow. 0.5 takes the other route and stays "0.5".
        const double number = cell.toDouble();
        // whole numbers as integers ("1024", not "1.024e+03")
        if (std::trunc(number) == number && std::abs(number) < 9007199254740992.0)
            return QString::number(qint64(number));
        return QString::number(number, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Bool:
        return cell.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Null:
        return QString();
    default:
        // Lists and objects end here; reject() throws, so no return follows.
        RecordReader::reject(path, QStringLiteral("must be text, a number or a boolean"));
    }
}

} // namespace

PlanComparison readPlanComparison(const QJsonValue &value, const QString &path)
{
    return RecordReader::listOf(value, path, [](const QJsonValue &row, const QString &rowPath) {
        return QStringList(RecordReader::listOf(row, rowPath, cellText));
    });
}

} // namespace ravo::models
