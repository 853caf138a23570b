#pragma once
// The application logger: one category per module. Development builds admit debug output and
// print to the console; release builds (NDEBUG) print nothing. Info and above also go to the
// log file once one is set, in every build. No line leaves with a secret in it.
#include "util/app_api.h"
#include <QLoggingCategory>

// Q_DECLARE_LOGGING_CATEGORY, exported (Qt 6.4 has no exported form).
RAVO_APP_API const QLoggingCategory &lcApp();

namespace ravo {

class LogFile;

// Sets the message pattern, the development-only filter and the handler; once per process
// (later calls do nothing).
RAVO_APP_API void installLogFilter();
// Where info and above are written from now on; null stops it. The file must outlive its use.
RAVO_APP_API void setLogFile(LogFile *file);
// Stops writing to `file` if it is the one set (its destructor calls this).
RAVO_APP_API void forgetLogFile(LogFile *file);
} // namespace ravo
