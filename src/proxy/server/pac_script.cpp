/*
 * Turns rule files into lists of quoted domains and puts them into the PAC template. Lines are
 * checked while a file is read; renderPac inserts its lists unchecked, so they must come from
 * ruleListText or readRuleFile.
 */
#include "proxy/server/pac_script.h"

#include "proxy/log.h"
#include "proxy/user_rules.h"

#include <QFile>

namespace ravo::proxy {

namespace {

bool isRuleLine(QByteArrayView line)
{
    // Four bytes is the shortest rule, one character with its quotes and comma. For "a.b", with
    // its comma, six bytes long, sliced(1, 3) leaves a.b.
    if (line.size() < 4 || !line.startsWith('"') || !line.endsWith("\","))
        return false;
    return user_rules::isDomain(line.sliced(1, line.size() - 3));
}

void replaceFirst(QByteArray &text, QByteArrayView placeholder, const QByteArray &value)
{
    const qsizetype at = text.indexOf(placeholder);
    if (at >= 0)
        text.replace(at, placeholder.size(), value);
}

} // namespace

QByteArray ruleListText(const QByteArray &fileContent)
{
    if (!fileContent.contains("\","))
        return {};
    QByteArray text;
    for (QByteArray line : fileContent.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        if (!isRuleLine(line)) {
            qCWarning(lcProxy) << "ignored rule line:" << line.left(64);
            continue;
        }
        text += line;
        text += '\n';
    }
    return text;
}

QByteArray readRuleFile(const QString &path)
{
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return {};
    return ruleListText(file.readAll());
}

QByteArray renderPac(QByteArray pacTemplate, quint16 proxyPort, const QByteArray &directRules,
                     const QByteArray &proxyRules)
{
    // The port goes in before the lists, so this replacement touches template text and not the
    // inserted rules.
    pacTemplate.replace("${PORT}", QByteArray::number(proxyPort));
    replaceFirst(pacTemplate, "[\"ddddd\"]", '[' + directRules + ']');
    replaceFirst(pacTemplate, "[\"ppppp\"]", '[' + proxyRules + ']');
    return pacTemplate;
}

} // namespace ravo::proxy
