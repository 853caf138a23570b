#pragma once
// The transport's developer log ("superio"); debug output, so development builds only.
#include <QLoggingCategory>
#include <QString>

#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcSuperio)

namespace ravo::superio {

struct SuperioLogger {
    static void log(const QString &message, const std::optional<QString> &error = std::nullopt);
};

} // namespace ravo::superio
