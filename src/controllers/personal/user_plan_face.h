#pragma once
// The texts of one card of the user's plans ("套餐" under the personal centre).
#include "models/user_plan.h"

#include <QDateTime>
#include <QString>

namespace ravo {

struct UserPlanFace
{
    QString name;     // "PRO", "試用" ...
    QString validity; // the end as a date-time, "無期限", or the duration ("30天")
    bool expired = false;
    bool active = false; // in force: drawn filled
    QString devices;  // "3台設備"
    QString reset;    // "於 <date-time> 重置" for a plan in force with a next reset, else empty
    bool hasQuota = false;
    double progress = 0; // used share of the quota, at most 1
    QString used;      // "已用 9.9GB"
    QString remaining; // "剩餘 0.1GB / 共 10GB"

    static UserPlanFace of(const models::UserPlan &plan, const QDateTime &now);
};

} // namespace ravo
