#pragma once
// The application logger: one category per module. Development builds admit debug
// output; release builds (NDEBUG) admit nothing (see installLogFilter).
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcApp)

namespace ravo {
// Sets the message pattern and the development-only filter. Called once by the entry.
void installLogFilter();
} // namespace ravo
