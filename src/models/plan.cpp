#include "models/plan.h"

#include "models/record_reader.h"

namespace ravo::models {

Plan Plan::fromJson(const QJsonValue &value, const QString &path)
{
    const RecordReader in(value, path);
    Plan plan;
    plan._id = in.integer<qint64>(u"id");
    plan._type = PlanType(in.integer(u"type"));
    plan._name = in.text(u"name");
    plan._dataQuota = in.integer<qint64>(u"dataQuota");
    plan._maxDevices = in.integer(u"maxDevices");
    plan._validity = in.integer(u"validity");
    plan._price = in.integer<qint64>(u"price");
    plan._label = in.optionalText(u"label");
    // carried by every plan but not kept; still checked so a broken reply is noticed
    in.integer<qint64>(u"listPrice");
    in.boolean(u"recommended", false);
    return plan;
}

} // namespace ravo::models
