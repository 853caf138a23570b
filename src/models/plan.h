#pragma once
// A plan on sale, from `plans.list`.
#include "models/plan_type.h"

#include <QJsonValue>
#include <QString>

#include <optional>

namespace ravo::models {

class Plan {
public:
    static Plan fromJson(const QJsonValue &value, const QString &path = QStringLiteral("Plan"));

    // sent as plan_id to orders.create
    qint64 id() const { return m_id; }
    PlanType type() const { return m_type; }
    const QString &name() const { return m_name; }
    // high-speed traffic per month in GB
    qint64 dataQuota() const { return m_dataQuota; }
    int maxDevices() const { return m_maxDevices; }
    // days
    int validity() const { return m_validity; }
    // hundredths of the currency unit
    qint64 price() const { return m_price; }
    const std::optional<QString> &label() const { return m_label; }

    bool operator==(const Plan &) const = default;

private:
    qint64 m_id = 0;
    PlanType m_type = PlanType::free;
    QString m_name;
    qint64 m_dataQuota = 0;
    int m_maxDevices = 0;
    int m_validity = 0;
    qint64 m_price = 0;
    std::optional<QString> m_label;
};

} // namespace ravo::models
