#include "util/log_redaction.h"

#include <QRegularExpression>

namespace ravo {

namespace {
struct Rule
{
    QRegularExpression pattern;
    QString replacement;
};

const QList<Rule> &rules()
{
    static const QList<Rule> all = [] {
        const auto ci = QRegularExpression::CaseInsensitiveOption;
        // A named secret and what joins it to its value, in key=value, JSON and header forms.
        const QString named = QStringLiteral(
            R"re(\b([\w-]*(?:token|password|passwd|pwd|secret|key|authorization|cookie))(["']?\s*[:=]\s*)(?:(?:bearer|basic)\s+)?)re");
        return QList<Rule>{
            {QRegularExpression(named + QStringLiteral(R"re("[^"]*")re"), ci), QStringLiteral("\\1\\2\"***\"")},
            {QRegularExpression(named + QStringLiteral(R"re('[^']*')re"), ci), QStringLiteral("\\1\\2'***'")},
            {QRegularExpression(named + QStringLiteral(R"re([^\s,;&"'}\]]+)re"), ci), QStringLiteral("\\1\\2***")},
            // The local client's password and key options.
            {QRegularExpression(QStringLiteral(R"re((^|\s)(-k|--key|--password)(=|\s+)\S+)re")), QStringLiteral("\\1\\2\\3***")},
            // A node's profile carries its server's password.
            {QRegularExpression(QStringLiteral(R"re(\b(ssr?|vmess|vless|trojan)://\S+)re"), ci), QStringLiteral("\\1://***")},
            {QRegularExpression(QStringLiteral(R"re(://[^/\s:@]+:[^/\s@]+@)re")), QStringLiteral("://***@")},
        };
    }();
    return all;
}
} // namespace

QString redactSecrets(QString line)
{
    for (const Rule &rule : rules())
        line.replace(rule.pattern, rule.replacement);
    return line;
}

} // namespace ravo
