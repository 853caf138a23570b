#pragma once
// A plan held by the user, from `users.plans`; the current one is also kept in the
// settings store as storage text.
#include "models/plan_type.h"

#include <QDateTime>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace ravo::models {

class UserPlan {
public:
    static UserPlan fromJson(const QJsonValue &value, const QString &path = QStringLiteral("UserPlan"));
    // Reads the storage text written by toString(). Only a plan that was in force
    // (state 0) is given back; any other or broken text gives none.
    static std::optional<UserPlan> fromStorage(const QString &text);

    // The eight fields joined by "|", dates as "yyyy-MM-dd HH:mm:ss.zzz[Z]" or "null".
    QString toString() const;

    PlanType type() const { return m_type; }
    // seconds; -1 = unlimited
    qint64 duration() const { return m_duration; }
    // bytes; 0 = no data limit
    qint64 dataQuota() const { return m_dataQuota; }
    qint64 dataUsed() const { return m_dataUsed; }
    int maxDevices() const { return m_maxDevices; }
    const std::optional<QDateTime> &dataNextResetAt() const { return m_dataNextResetAt; }
    const std::optional<QDateTime> &expiresAt() const { return m_expiresAt; }
    // 0 in force, 2 ended
    int state() const { return m_state; }

    // "免費", "PRO", "PREMIUM", "流量包", "試用", "LITE" by type; an unknown type by its number
    QString name() const;
    bool hasDataLimit() const { return m_dataQuota > 0; }
    qint64 available() const { return m_dataQuota >= m_dataUsed ? m_dataQuota - m_dataUsed : 0; }
    // Also true for a plan without a data limit and nothing used; callers ask only for
    // high-speed nodes.
    bool isDataExceed() const { return available() == 0; }
    // share of the quota used; above 1 when over quota
    double used() const { return m_dataQuota > 0 ? double(m_dataUsed) / double(m_dataQuota) : 0.0; }
    bool hasExpired(const QDateTime &now = QDateTime::currentDateTimeUtc()) const;
    // a paying user: PRO, PREMIUM or LITE and not expired
    bool curPayedUser(const QDateTime &now = QDateTime::currentDateTimeUtc()) const;

    bool operator==(const UserPlan &) const = default;

private:
    PlanType m_type = PlanType::free;
    qint64 m_duration = 0;
    qint64 m_dataQuota = 0;
    qint64 m_dataUsed = 0;
    int m_maxDevices = 0;
    std::optional<QDateTime> m_dataNextResetAt;
    std::optional<QDateTime> m_expiresAt;
    int m_state = 0;
};

} // namespace ravo::models
