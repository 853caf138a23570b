/*
 * Writes the transport's messages to one Qt logging category at debug level, unquoted, with
 * optional error text.
 */
#include "superio/logger.h"

Q_LOGGING_CATEGORY(lcSuperio, "superio")

namespace ravo::superio {

void SuperioLogger::log(const QString &message, const std::optional<QString> &error)
{
    if (error)
        qCDebug(lcSuperio).noquote() << message << *error;
    else
        qCDebug(lcSuperio).noquote() << message;
}

} // namespace ravo::superio
