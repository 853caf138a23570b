#include "models/plan.h"

#include "models/record_reader.h"

namespace ravo::models {

Plan Plan::fromJson(const QJsonValue &value, const QString &path)
{
    const RecordReader in(value, path);
    Plan plan;
    plan.m_id = in.integer<qint64>(u"id");
    plan.m_type = PlanType(in.integer(u"type"));
    plan.m_name = in.text(u"name");
    plan.m_dataQuota = in.integer<qint64>(u"dataQuota");
    plan.m_maxDevices = in.integer(u"maxDevices");
    plan.m_validity = in.integer(u"validity");
    plan.m_price = in.integer<qint64>(u"price");
    plan.m_label = in.optionalText(u"label");
    // carried by every plan but not kept; still checked so a broken reply is noticed
    in.integer<qint64>(u"listPrice");
    in.boolean(u"recommended", false);
    return plan;
}

} // namespace ravo::models
