#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace ravo::service {

using FormFields = QList<QPair<QString, QString>>;

// Strict application/x-www-form-urlencoded decoding (also used for query strings):
// '+' is a space, every '%' must start two hex digits and the result must be UTF-8.
// Returns nothing for malformed input so callers can answer with a clear error.
std::optional<FormFields> decodeForm(const QByteArray &encoded);

QByteArray encodeFormValue(const QString &value);

} // namespace ravo::service
