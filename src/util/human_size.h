#pragma once
// Data amounts as the plan screens show them: whole MB below 1 GB, else GB with one
// decimal. Against a reference (the plan's quota) a value just under it never reads as
// the quota itself.
#include <QString>

namespace ravo {

QString toHumanSize(qint64 bytes, qint64 reference = 0);

} // namespace ravo
