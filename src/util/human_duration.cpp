/*
 * Picks a unit by the length of the duration, cuts off the remainder and joins number and unit as
 * text.
 */
#include "util/human_duration.h"

namespace ravo {

HumanParts toHumanParts(std::chrono::seconds value)
{
    using namespace std::chrono;
    // 47 hours give 1 day; 59 seconds reach the minutes branch and give 0.
    const auto wholeDays = duration_cast<std::chrono::days>(value).count();
    if (wholeDays >= 1)
        return {QString::number(wholeDays), QStringLiteral("天")};
    if (value < hours(1))
        return {QString::number(duration_cast<minutes>(value).count()), QStringLiteral("分鐘")};
    return {QString::number(duration_cast<hours>(value).count()), QStringLiteral("小時")};
}

QString toHuman(std::chrono::seconds duration)
{
    const HumanParts parts = toHumanParts(duration);
    return parts.number + parts.unit;
}

} // namespace ravo
