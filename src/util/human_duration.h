#pragma once
// Remaining times in one unit: days from one whole day, minutes under an hour, hours
// otherwise (always truncated).
#include <QString>

#include <chrono>

namespace ravo {

struct HumanParts
{
    QString number;
    QString unit;
    bool operator==(const HumanParts &) const = default;
};

HumanParts toHumanParts(std::chrono::seconds duration);
// The two parts joined, e.g. "3天".
QString toHuman(std::chrono::seconds duration);

} // namespace ravo
