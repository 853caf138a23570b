/*
 * Decodes a form body or query string into name and value pairs, in their original order and with
 * duplicates kept. One malformed pair rejects the whole input, while empty input gives an empty
 * list.
 */
#include "api/form_codec.h"

#include <QStringDecoder>

namespace ravo::service {
namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<QString> decodeComponent(QByteArrayView text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            bytes.append(' ');
        } else if (c == '%') {
            // Two more characters must follow: "%41" passes with i = 0 and size 3, "%4" does not.
            if (i + 2 >= text.size())
                return std::nullopt;
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high < 0 || low < 0)
                return std::nullopt;
            bytes.append(char(high * 16 + low));
            i += 2;
        } else {
            bytes.append(c);
        }
    }
    // UTF-8 is decoded only after all escapes are bytes, because one character may span several of
    // them. The conversion runs when the result is assigned to the QString, so hasError() means
    // something only after that line.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString result = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return result;
}

} // namespace

std::optional<FormFields> decodeForm(const QByteArray &encoded)
{
    FormFields fields;
    if (encoded.isEmpty())
        return fields;
    for (const QByteArray &pair : encoded.split('&')) {
        if (pair.isEmpty())
            continue;
        const qsizetype equals = pair.indexOf('=');
        const QByteArrayView whole(pair);
        // The first '=' splits the pair: "a=b=c" gives the value "b=c", and a bare "a" gives an
        // empty value.
        const auto name = decodeComponent(equals < 0 ? whole : whole.first(equals));
        const auto value = decodeComponent(equals < 0 ? QByteArrayView() : whole.sliced(equals + 1));
        if (!name || !value || name->isEmpty())
            return std::nullopt;
        fields.append({*name, *value});
    }
    return fields;
}

QByteArray encodeFormValue(const QString &value)
{
    // A space becomes %20 and '+' becomes %2B, so decodeForm() reads both back unchanged.
    return value.toUtf8().toPercentEncoding();
}

} // namespace ravo::service
