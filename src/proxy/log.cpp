/*
 * Defines the one logging category the proxy code writes to.
 */
#include "proxy/log.h"

Q_LOGGING_CATEGORY(lcProxy, "ravo.proxy")
