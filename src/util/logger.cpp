/*
 * Defines the application's log category and sets the line layout; with NDEBUG defined, a filter
 * rule turns logging categories off.
 */
#include "util/logger.h"

Q_LOGGING_CATEGORY(lcApp, "ravo")

namespace ravo {

void installLogFilter()
{
    qSetMessagePattern(QStringLiteral(
        "%{time hh:mm:ss.zzz} %{if-debug}D%{endif}%{if-info}I%{endif}%{if-warning}W%{endif}"
        "%{if-critical}E%{endif}%{if-fatal}F%{endif} [%{category}] %{message}"));
#ifdef NDEBUG
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
#endif
}

} // namespace ravo
