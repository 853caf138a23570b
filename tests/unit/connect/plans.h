#pragma once
// User plans and nodes as the service sends them, for the connect and nodes screen tests.
#include "models/node.h"
#include "models/user_plan.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

#include <optional>

namespace ravo::test {

inline const QDateTime testNow = QDateTime::fromString(QStringLiteral("2026-03-01T12:00:00Z"), Qt::ISODate);
constexpr qint64 MB = 1048576;
constexpr qint64 day = 86400;

struct PlanSpec
{
    int type = 1;
    qint64 duration = 30 * day;
    qint64 quota = 100 * 1024 * MB;
    qint64 used = 0;
    std::optional<qint64> expiresIn = 20 * day; // seconds after testNow; none: no date
    int state = 0;
};

// Dates count from `base`: testNow for rules given a time, the clock for code that reads it.
inline models::UserPlan plan(const PlanSpec &spec, const QDateTime &base = testNow)
{
    QJsonObject object{{"type", spec.type},          {"duration", double(spec.duration)},
                       {"dataQuota", double(spec.quota)}, {"dataUsed", double(spec.used)},
                       {"maxDevices", 3},              {"state", spec.state}};
    if (spec.expiresIn)
        object.insert("expiresAt", base.addSecs(*spec.expiresIn).toString(Qt::ISODate));
    return models::UserPlan::fromJson(object);
}

inline models::Node node(qint64 id, int type, const QString &group = QStringLiteral("亞洲"), int port = 0,
                         const char *name = "東京 01")
{
    return models::Node::fromJson(QJsonObject{{"id", id},
                                              {"type", type},
                                              {"name", QString::fromUtf8(name)},
                                              {"region", "jp"},
                                              {"nodeId", id * 10},
                                              {"address", "127.0.0.1"},
                                              {"port", port},
                                              {"features", "fast"},
                                              {"new", 0},
                                              {"planType", 0}},
                                  group);
}

} // namespace ravo::test
