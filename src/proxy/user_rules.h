#pragma once
// The user's own smart-mode rules as the rule editor writes them and the PAC server reads
// them: one file per strategy in the application-support folder ("user_gfw_0.txt" direct,
// "user_gfw_1.txt" proxy), one rule a line, the domain in double quotes followed by a comma.
// What a domain may hold is defined here once, for both sides; none of those characters can
// end a script string in the PAC file.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace ravo::proxy {

enum class RuleStrategy { direct = 0, proxy = 1 };

namespace user_rules {

// "user_gfw_0.txt" or "user_gfw_1.txt".
QString fileName(RuleStrategy strategy);
// The application-support folder where both files live.
QString defaultDir();

// Letters, digits and -._~:/?&=#@ only, at least one.
bool isDomain(QStringView text);
bool isDomain(QByteArrayView text);

// The whole file for these domains (empty for none).
QByteArray fileText(const QStringList &domains);

// The domains of a file as the editor lists them: none unless its first line holds the
// quote-comma sequence; then one per line, quotes and commas removed. Blank lines and lines
// that are not a domain are left out (the PAC server would not use them either).
QStringList domainsOf(const QByteArray &content);

} // namespace user_rules
} // namespace ravo::proxy
