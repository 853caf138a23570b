/*
 * Checks the members of one JSON object and converts them to typed values, throwing a JrpcError at
 * the first mismatch. The constructor stores the object and its path, which the later reads share.
 * Required members go through require(); scalar reads with a default or an optional result go
 * through present(), which treats null like an absent member. Failures pass through fail() to
 * reject() with the full member path, so nested records still show where the reply broke.
 */
#include "models/record_reader.h"

#include "models/iso_date_time.h"
#include "models/jrpc_error.h"

#include <cmath>

namespace ravo::models {

RecordReader::RecordReader(const QJsonValue &value, QString path) : m_path(std::move(path))
{
    if (!value.isObject())
        reject(m_path, QStringLiteral("must be an object"));
    m_object = value.toObject();
}

// Path "Plan.price" with problem "is missing" gives "invalid reply: Plan.price is missing".
void RecordReader::reject(const QString &path, const QString &problem)
{
    throw JrpcError(JrpcError::kMalformedReply,
                    QStringLiteral("invalid reply: %1 %2").arg(path, problem));
}

void RecordReader::fail(QStringView key, const QString &problem) const
{
    reject(memberPath(key), problem);
}

QString RecordReader::memberPath(QStringView key) const
{
    return m_path + u'.' + key.toString();
}

std::optional<QJsonValue> RecordReader::present(QStringView key) const
{
    const QJsonValue member = m_object.value(key);
    if (member.isUndefined() || member.isNull())
        return std::nullopt;
    return member;
}

// A null member is not missing, so it fails the type test and is reported with `problem`.
QJsonValue RecordReader::require(QStringView key, QJsonValue::Type type, const char *problem) const
{
    const QJsonValue member = m_object.value(key);
    if (member.isUndefined())
        fail(key, QStringLiteral("is missing"));
    if (member.type() != type)
        fail(key, QString::fromLatin1(problem));
    return member;
}

// An empty `fallback` marks the member as required. Otherwise absent or null yields the fallback
// unchecked, while a member that is there must still pass the type and range tests.
qint64 RecordReader::integerIn(QStringView key, Range range, std::optional<qint64> fallback) const
{
    const std::optional<QJsonValue> member =
        fallback ? present(key) : std::optional(require(key, QJsonValue::Double, "must be an integer"));
    return member ? checkedInteger(*member, range, memberPath(key)) : *fallback;
}

qint64 RecordReader::checkedInteger(const QJsonValue &value, Range range, const QString &path)
{
    const double number = value.toDouble();
    if (!value.isDouble() || std::trunc(number) != number)
        reject(path, QStringLiteral("must be an integer"));
    // double(max) + 1 is exact for 32-bit limits and rounds to 2^63 for 64-bit ones
    if (!(number >= double(range.min) && number < double(range.max) + 1.0))
        reject(path, QStringLiteral("is out of range"));
    // Taken from the JSON value instead of `number`, because a double may round integers beyond
    // 2^53.
    return value.toInteger();
}

qint64 RecordReader::truncatedInteger(QStringView key) const
{
    const double number = require(key, QJsonValue::Double, "must be a number").toDouble();
    const double whole = std::trunc(number);
    // Must precede the casts below, as converting a double outside the qint64 range is undefined.
    // Inside it, 1.9 becomes 1 and -1.9 becomes -1.
    if (!(whole >= -9223372036854775808.0 && whole < 9223372036854775808.0))
        fail(key, QStringLiteral("is out of range"));
    const QJsonValue member = m_object.value(key);
    // integers keep all 64 bits; only floating values go through the double
    return whole == number ? member.toInteger(qint64(whole)) : qint64(whole);
}

QString RecordReader::text(QStringView key) const
{
    return require(key, QJsonValue::String, "must be text").toString();
}

QString RecordReader::text(QStringView key, const QString &fallback) const
{
    // The fallback replaces only an absent or null member; a wrong type has already thrown, and
    // empty text is kept.
    return optionalText(key).value_or(fallback);
}

std::optional<QString> RecordReader::optionalText(QStringView key) const
{
    const auto member = present(key);
    if (!member)
        return std::nullopt;
    if (!member->isString())
        fail(key, QStringLiteral("must be text"));
    return member->toString();
}

bool RecordReader::boolean(QStringView key) const
{
    return require(key, QJsonValue::Bool, "must be a boolean").toBool();
}

bool RecordReader::boolean(QStringView key, bool fallback) const
{
    return optionalBoolean(key).value_or(fallback);
}

std::optional<bool> RecordReader::optionalBoolean(QStringView key) const
{
    const auto member = present(key);
    if (!member)
        return std::nullopt;
    if (!member->isBool())
        fail(key, QStringLiteral("must be a boolean"));
    return member->toBool();
}

QDateTime RecordReader::dateTime(QStringView key) const
{
    const auto parsed = parseIsoDateTime(text(key));
    if (!parsed)
        fail(key, QStringLiteral("is not a date-time"));
    return *parsed;
}

std::optional<QDateTime> RecordReader::optionalDateTime(QStringView key) const
{
    const auto value = optionalText(key);
    return value ? parseIsoDateTime(*value) : std::nullopt;
}

QJsonObject RecordReader::object(QStringView key) const
{
    return require(key, QJsonValue::Object, "must be an object").toObject();
}

} // namespace ravo::models
