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
    qint64 id() const { return _id; }
    PlanType type() const { return _type; }
    const QString &name() const { return _name; }
    // high-speed traffic per month in GB
    qint64 dataQuota() const { return _dataQuota; }
    int maxDevices() const { return _maxDevices; }
    // days
    int validity() const { return _validity; }
    // hundredths of the currency unit
    qint64 price() const { return _price; }
    const std::optional<QString> &label() const { return _label; }

    bool operator==(const Plan &) const = default;

private:
    qint64 _id = 0;
    PlanType _type = PlanType::free;
    QString _name;
    qint64 _dataQuota = 0;
    int _maxDevices = 0;
    int _validity = 0;
    qint64 _price = 0;
    std::optional<QString> _label;
};

} // namespace ravo::models
