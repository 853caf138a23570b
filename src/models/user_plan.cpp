/*
 * Reads a user's plan from a service reply, and writes it to one line of text for storage and
 * back. A malformed reply makes fromJson() throw, whereas fromStorage() answers unusable text with
 * none. toString() and fromStorage() share a fixed layout of eight parts separated by '|', so a
 * change to one needs the same change in the other. The expiry tests get the current time from the
 * caller.
 */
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
    // "No date" is a successful read: the outer optional is filled and the inner one is empty.
    if (part.isEmpty() || part == kNull)
        return std::optional<QDateTime>();
    const auto parsed = parseIsoDateTime(part);
    // Here the outer optional is empty, which makes fromStorage() refuse the plan.
    if (!parsed)
        return std::nullopt;
    return parsed;
}

template<class T>
std::optional<T> readStorageInteger(const QString &part)
{
    bool ok = false;
    const qint64 value = part.toLongLong(&ok);
    // Tested before narrowing, so "2147483648" read as int gives none instead of a changed number.
    if (!ok || value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max())
        return std::nullopt;
    return T(value);
}

} // namespace

UserPlan UserPlan::fromJson(const QJsonValue &value, const QString &path)
{
    const RecordReader in(value, path);
    UserPlan plan;
    plan.m_type = PlanType(in.integer(u"type"));
    plan.m_duration = in.integer<qint64>(u"duration");
    // Fractions are cut off: 10.7 is kept as 10.
    plan.m_dataQuota = in.truncatedInteger(u"dataQuota");
    plan.m_dataUsed = in.truncatedInteger(u"dataUsed");
    plan.m_maxDevices = in.integer(u"maxDevices");
    plan.m_dataNextResetAt = in.optionalDateTime(u"dataNextResetAt");
    plan.m_expiresAt = in.optionalDateTime(u"expiresAt");
    plan.m_state = in.integer(u"state");
    return plan;
}

QString UserPlan::toString() const
{
    return QStringList{QString::number(int(m_type)),
                       QString::number(m_duration),
                       QString::number(m_dataQuota),
                       QString::number(m_dataUsed),
                       QString::number(m_maxDevices),
                       storageDate(m_dataNextResetAt),
                       storageDate(m_expiresAt),
                       QString::number(m_state)}
        .join(u'|');
}

std::optional<UserPlan> UserPlan::fromStorage(const QString &text)
{
    const QStringList parts = text.split(u'|');
    // Only state 0 is restored, so a plan saved with state 2 gives none, as does an unreadable
    // state, because an empty optional differs from 0. The size test must come before parts[7] is
    // touched.
    if (text.isEmpty() || parts.size() != 8 || readStorageInteger<int>(parts[7]) != 0)
        return std::nullopt;

    const auto type = readStorageInteger<int>(parts[0]);
    const auto duration = readStorageInteger<qint64>(parts[1]);
    const auto dataQuota = readStorageInteger<qint64>(parts[2]);
    const auto dataUsed = readStorageInteger<qint64>(parts[3]);
    const auto maxDevices = readStorageInteger<int>(parts[4]);
    const auto dataNextResetAt = readStorageDate(parts[5]);
    const auto expiresAt = readStorageDate(parts[6]);
    // Tests whether each part could be read, not its value: a duration of 0 or a "null" date
    // passes.
    if (!type || !duration || !dataQuota || !dataUsed || !maxDevices || !dataNextResetAt || !expiresAt)
        return std::nullopt;

    UserPlan plan;
    plan.m_type = PlanType(*type);
    plan.m_duration = *duration;
    plan.m_dataQuota = *dataQuota;
    plan.m_dataUsed = *dataUsed;
    plan.m_maxDevices = *maxDevices;
    plan.m_dataNextResetAt = *dataNextResetAt;
    plan.m_expiresAt = *expiresAt;
    plan.m_state = 0;
    return plan;
}

QString UserPlan::name() const
{
    // Indexed by PlanType code, so the order must follow the enum. Code 5 gives "LITE"; an unknown
    // 7 gives "7".
    static const QStringList labels{QStringLiteral("免費"), QStringLiteral("PRO"),
                                    QStringLiteral("PREMIUM"), QStringLiteral("流量包"),
                                    QStringLiteral("試用"), QStringLiteral("LITE")};
    const int code = int(m_type);
    return code >= 0 && code < labels.size() ? labels[code] : QString::number(code);
}

bool UserPlan::hasExpired(const QDateTime &now) const
{
    // Without an expiry date only state 2 counts as expired, and at the exact expiry moment the
    // plan is still valid.
    return m_state == 2 || (m_expiresAt && *m_expiresAt < now);
}

bool UserPlan::curPayedUser(const QDateTime &now) const
{
    // Free, trial and data pack plans do not count, even when unexpired.
    return !hasExpired(now) && (m_type == PlanType::pro || m_type == PlanType::premium || m_type == PlanType::lite);
}

} // namespace ravo::models
