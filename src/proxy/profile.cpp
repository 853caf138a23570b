#include "proxy/profile.h"

#include <QByteArray>
#include <QHash>

namespace ravo::proxy {

namespace {

const QLatin1String kScheme("ssr://");
constexpr int kMainFields = 6;

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// One key or value of a form-encoded query: "+" is a space, a run of percent escapes is UTF-8,
// other characters stay as they are. None for a broken escape.
std::optional<QString> formDecode(QStringView text)
{
    QString out;
    QByteArray escaped;
    // Escaped bytes are collected and decoded together, since one character may span several:
    // %C3%A9 is two bytes but a single letter.
    const auto flush = [&] { out += QString::fromUtf8(std::exchange(escaped, {})); };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'%') {
            // Both digits must lie inside the text, so "%4" at the end is refused while "%41"
            // gives "A".
            const int high = i + 2 < text.size() ? hexValue(text[i + 1]) : -1;
            const int low = high < 0 ? -1 : hexValue(text[i + 2]);
            if (low < 0)
                return std::nullopt;
            escaped.append(char(high * 16 + low));
            i += 2;
            continue;
        }
        flush();
        out += text[i] == u'+' ? QChar(u' ') : text[i];
    }
    flush();
    return out;
}

std::optional<QHash<QString, QString>> splitQuery(QStringView query)
{
    QHash<QString, QString> values;
    for (QStringView pair : query.split(u'&', Qt::SkipEmptyParts)) {
        const qsizetype equals = pair.indexOf(u'=');
        const auto key = formDecode(equals < 0 ? pair : pair.first(equals));
        const auto value = formDecode(equals < 0 ? QStringView() : pair.sliced(equals + 1));
        if (!key || !value)
            return std::nullopt;
        // A repeated key keeps its last value, and a key without "=" gets an empty one.
        values.insert(*key, *value);
    }
    return values;
}

// A query parameter holding Base64; empty when absent.
std::optional<QString> base64Param(const QHash<QString, QString> &query, const QString &key)
{
    const auto found = query.constFind(key);
    if (found == query.constEnd())
        return QString();
    return decodeLenientBase64(*found);
}

} // namespace

std::optional<QString> decodeLenientBase64(QStringView text)
{
    QByteArray bytes = text.toLatin1();
    if (bytes.size() != text.size())
        return std::nullopt;
    bytes.replace('-', '+').replace('_', '/');
    // Restores padding that was left off: "YWI" has 3 characters, becomes "YWI=" and decodes to
    // "ab".
    while (bytes.size() % 4 != 0)
        bytes.append('=');
    const auto decoded = QByteArray::fromBase64Encoding(bytes, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return QString::fromLatin1(*decoded);
}

std::optional<Profile> Profile::parse(const QString &text)
{
    // Surrounding white space (a trailing line feed, say) is no part of the profile.
    const QString trimmed = text.trimmed();
    if (!trimmed.startsWith(kScheme))
        return std::nullopt;
    const auto body = decodeLenientBase64(QStringView(trimmed).sliced(kScheme.size()));
    if (!body)
        return std::nullopt;
    const QStringList pieces = body->split(u'/');
    // Exactly one slash is allowed, so one inside a nested value has to be written as "_" or
    // percent-escaped.
    if (pieces.size() != 2)
        return std::nullopt;
    const QStringList fields = pieces[0].split(u':');
    // A colon inside the server field, as in a bare IPv6 address, raises the count and refuses the
    // profile.
    if (fields.size() != kMainFields)
        return std::nullopt;
    const auto password = decodeLenientBase64(fields[5]);
    if (!password)
        return std::nullopt;

    // Drops the first character of the second piece, the place of the "?"; an empty piece gives an
    // empty query.
    const auto query = splitQuery(QStringView(pieces[1]).mid(1));
    if (!query)
        return std::nullopt;
    const auto protoparam = base64Param(*query, QStringLiteral("protoparam"));
    const auto obfsparam = base64Param(*query, QStringLiteral("obfsparam"));
    if (!protoparam || !obfsparam)
        return std::nullopt;
    bool ok = false;
    // A missing duration reads as 0, but one present with an empty value is no number and fails.
    const qint64 validity = query->value(QStringLiteral("duration"), QStringLiteral("0")).toLongLong(&ok);
    if (!ok)
        return std::nullopt;

    Profile profile;
    profile.server = fields[0];
    profile.port = fields[1];
    profile.protocol = fields[2];
    profile.method = fields[3];
    profile.obfs = fields[4];
    profile.password = *password;
    profile.protoparam = *protoparam;
    profile.obfsparam = *obfsparam;
    profile.validitySeconds = validity;
    // With zero or less the clock stays unstarted, which duration() reports as -1, no limit.
    if (validity > 0)
        profile.m_validity.start();
    return profile;
}

qint64 Profile::duration() const
{
    if (!m_validity.isValid())
        return -1;
    // Elapsed time is cut to whole seconds: of 60 seconds, 1 is left after 59.5 and 0 from 60 on.
    // It never goes below 0, so -1 keeps its own meaning.
    const qint64 remaining = validitySeconds - m_validity.elapsed() / 1000;
    return remaining >= 1 ? remaining : 0;
}

QStringList localClientArguments(const Profile &profile)
{
    return {QStringLiteral("-s"), profile.server,   QStringLiteral("-p"), profile.port,
            QStringLiteral("-k"), profile.password, QStringLiteral("-m"), profile.method,
            QStringLiteral("-O"), profile.protocol, QStringLiteral("-G"), profile.protoparam,
            QStringLiteral("-o"), profile.obfs,     QStringLiteral("-g"), profile.obfsparam};
}

} // namespace ravo::proxy
