#pragma once
// The proxy engine's log category. Connection-level lines are debug output: they are many,
// and only development builds admit them.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcProxy)
