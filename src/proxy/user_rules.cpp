/*
 * Builds the text of a rule file and reads domains back out of one, with a single ASCII character
 * set deciding what counts as a domain. fileText writes what it is given, while domainsOf drops
 * lines that fail isDomain, so callers should check a domain before writing it.
 */
#include "proxy/user_rules.h"

#include <QStandardPaths>

#include <cstring>

namespace ravo::proxy::user_rules {

namespace {

bool isDomainCharacter(char32_t c)
{
    // strchr also finds the terminating zero, hence the test for 0; the 0x80 limit keeps the cast
    // to char from folding a wider character onto an allowed one.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
        || (c != 0 && c < 0x80 && std::strchr("-._~:/?&=#@", char(c)) != nullptr);
}

} // namespace

QString fileName(RuleStrategy strategy)
{
    return QStringLiteral("user_gfw_%1.txt").arg(int(strategy));
}

QString defaultDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

bool isDomain(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (!isDomainCharacter(c.unicode()))
            return false;
    }
    return true;
}

bool isDomain(QByteArrayView text)
{
    if (text.isEmpty())
        return false;
    for (char c : text) {
        if (!isDomainCharacter(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

QByteArray fileText(const QStringList &domains)
{
    QByteArray text;
    for (const QString &domain : domains)
        text += '"' + domain.toUtf8() + "\",\n";
    return text;
}

QStringList domainsOf(const QByteArray &content)
{
    const QList<QByteArray> lines = content.split('\n');
    // split returns at least one element even for empty content, so first() is valid.
    if (!lines.first().contains("\","))
        return {};
    QStringList domains;
    for (QByteArray line : lines) {
        line.replace('"', QByteArray()).replace(',', QByteArray());
        line = line.trimmed();
        if (isDomain(QByteArrayView(line)))
            domains << QString::fromLatin1(line);
    }
    return domains;
}

} // namespace ravo::proxy::user_rules
