#pragma once
// Building the PAC file from its template and the user's rule lists.
#include <QByteArray>
#include <QString>

namespace ravo::proxy {

// The text that takes a rule list's place in the template: one line per rule, each the domain
// in double quotes followed by a comma. A file without the quote-comma sequence counts as empty;
// a line that is not a quoted domain of the characters the rule editor allows is left out, so
// that nothing in the file can become script code.
QByteArray ruleListText(const QByteArray &fileContent);

// Reads a rule file into ruleListText(); empty when the file is missing or unreadable.
QByteArray readRuleFile(const QString &path);

// Fills the template: every ${PORT} becomes the port, the first ["ddddd"] the direct list and
// the first ["ppppp"] the proxied list (each wrapped in brackets).
QByteArray renderPac(QByteArray pacTemplate, quint16 proxyPort, const QByteArray &directRules,
                     const QByteArray &proxyRules);

} // namespace ravo::proxy
