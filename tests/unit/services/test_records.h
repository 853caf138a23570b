/*
 * Builds models by handing JSON to their fromJson, so test records take the same way in as parsed
 * ones; whatever a test does not name gets a fixed value. The functions are inline so that several
 * test files can include this header.
 */
#pragma once
// Plans and nodes as the service would send them, for tests.
#include "models/node.h"
#include "models/user_plan.h"

#include <QJsonObject>

namespace ravo::test {

inline models::UserPlan userPlan(int type, qint64 quota = 100, qint64 used = 0, int state = 0,
                                 const char *expiresAt = "2099-01-01T00:00:00Z")
{
    QJsonObject object{{"type", type},   {"duration", 2592000}, {"dataQuota", double(quota)},
                       {"dataUsed", double(used)}, {"maxDevices", 3}, {"state", state}};
    // Passing nullptr leaves the key out, for a plan without an end date.
    if (expiresAt)
        object.insert("expiresAt", QString::fromLatin1(expiresAt));
    return models::UserPlan::fromJson(object);
}

// nodeId and port follow from id, so they can be predicted: id 5 gives 50 and 4005.
inline models::Node node(qint64 id, int type, int planType = 0, const char *name = "東京 01")
{
    return models::Node::fromJson(QJsonObject{{"id", id},
                                              {"type", type},
                                              {"name", QString::fromUtf8(name)},
                                              {"region", "jp"},
                                              {"nodeId", id * 10},
                                              {"address", "127.0.0.1"},
                                              {"port", 4000 + int(id)},
                                              {"features", "fast"},
                                              {"iconUri", "https://cdn.example/jp.png"},
                                              {"new", 1},
                                              {"planType", planType}},
                                  QStringLiteral("亞洲"));
}

} // namespace ravo::test
