#include "models/user_plan.h"

#include "models/iso_date_time.h"
#include "models/record_reader.h"

#include <QStringList>

#include <limits>

namespace ravo::models {

namespace {

const QString kNull = QStringLiteral("null");

QString storageDate(const std::optional<QDateTime> &value)
{
    return value ? formatStorageDateTime(*value) : kNull;
}

// none inside: an unreadable date; the outer none: the part says "no date"
std::optional<std::optional<QDateTime>> readStorageDate(const QString &part)
{
    if (part.isEmpty() || part == kNull)
        return std::optional<QDateTime>();
    const auto parsed = parseIsoDateTime(part);
    if (!parsed)
        return std::nullopt;
    return parsed;
}

template<class T>
std::optional<T> readStorageInteger(const QString &part)
{
    bool ok = false;
    const qint64 value = part.toLongLong(&ok);
    if (!ok || value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max())
        return std::nullopt;
    return T(value);
}

} // namespace

UserPlan UserPlan::fromJson(const QJsonValue &value, const QString &path)
{
    const RecordReader in(value, path);
    UserPlan plan;
    plan._type = PlanType(in.integer(u"type"));
    plan._duration = in.integer<qint64>(u"duration");
    plan._dataQuota = in.truncatedInteger(u"dataQuota");
    plan._dataUsed = in.truncatedInteger(u"dataUsed");
    plan._maxDevices = in.integer(u"maxDevices");
    plan._dataNextResetAt = in.optionalDateTime(u"dataNextResetAt");
    plan._expiresAt = in.optionalDateTime(u"expiresAt");
    plan._state = in.integer(u"state");
    return plan;
}

QString UserPlan::toString() const
{
    return QStringList{QString::number(int(_type)),
                       QString::number(_duration),
                       QString::number(_dataQuota),
                       QString::number(_dataUsed),
                       QString::number(_maxDevices),
                       storageDate(_dataNextResetAt),
                       storageDate(_expiresAt),
                       QString::number(_state)}
        .join(u'|');
}

std::optional<UserPlan> UserPlan::fromStorage(const QString &text)
{
    const QStringList parts = text.split(u'|');
    if (text.isEmpty() || parts.size() != 8 || readStorageInteger<int>(parts[7]) != 0)
        return std::nullopt;

    const auto type = readStorageInteger<int>(parts[0]);
    const auto duration = readStorageInteger<qint64>(parts[1]);
    const auto dataQuota = readStorageInteger<qint64>(parts[2]);
    const auto dataUsed = readStorageInteger<qint64>(parts[3]);
    const auto maxDevices = readStorageInteger<int>(parts[4]);
    const auto dataNextResetAt = readStorageDate(parts[5]);
    const auto expiresAt = readStorageDate(parts[6]);
    if (!type || !duration || !dataQuota || !dataUsed || !maxDevices || !dataNextResetAt || !expiresAt)
        return std::nullopt;

    UserPlan plan;
    plan._type = PlanType(*type);
    plan._duration = *duration;
    plan._dataQuota = *dataQuota;
    plan._dataUsed = *dataUsed;
    plan._maxDevices = *maxDevices;
    plan._dataNextResetAt = *dataNextResetAt;
    plan._expiresAt = *expiresAt;
    plan._state = 0;
    return plan;
}

QString UserPlan::name() const
{
    static const QStringList labels{QStringLiteral("免費"), QStringLiteral("PRO"),
                                    QStringLiteral("PREMIUM"), QStringLiteral("流量包"),
                                    QStringLiteral("試用"), QStringLiteral("LITE")};
    const int code = int(_type);
    return code >= 0 && code < labels.size() ? labels[code] : QString::number(code);
}

bool UserPlan::hasExpired(const QDateTime &now) const
{
    return _state == 2 || (_expiresAt && *_expiresAt < now);
}

bool UserPlan::curPayedUser(const QDateTime &now) const
{
    return !hasExpired(now) && (_type == PlanType::pro || _type == PlanType::premium || _type == PlanType::lite);
}

} // namespace ravo::models
