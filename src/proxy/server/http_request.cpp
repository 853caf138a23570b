/*
 * Reads and rewrites the bytes with which a proxy client opens its connection, keeping no state
 * between calls. The first chunk is matched against known openings, and the protocol found decides
 * which of the two target parsers applies; both split the request line with the same helper. The
 * header rewrite needs its input cut exactly at the offset requestHeaderEnd reports. Malformed
 * input leaves through invalidRequest as a RequestError.
 */
#include "proxy/server/http_request.h"

#include <QStringDecoder>
#include <QUrl>

#include <array>

namespace ravo::proxy {

namespace {

const QByteArray kBlankLine("\r\n\r\n");
const QByteArray kLineEnd("\r\n");

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

bool hasSpace(QByteArrayView bytes)
{
    for (char c : bytes)
        if (isSpace(c))
            return true;
    return false;
}

[[noreturn]] void invalidRequest()
{
    throw RequestError("Invalid request");
}

struct RequestLine
{
    QByteArray method;
    QByteArray target;
    qsizetype targetEnd = 0; // offset of the first byte after the target
};

// "<method> <target>" at the start of the data, both free of white space. With a following
// space required, as a request line that is still incomplete must not count as one.
RequestLine readRequestLine(const QByteArray &data, bool spaceAfterTarget)
{
    const qsizetype lineEnd = data.indexOf('\n');
    const QByteArray line = lineEnd < 0 ? data : data.left(lineEnd);
    const qsizetype space = line.indexOf(' ');
    // Zero means an empty method and a negative value no space at all. The scan catches other
    // white space, such as a tab inside the method.
    if (space <= 0 || hasSpace(QByteArrayView(line).first(space)))
        invalidRequest();
    qsizetype end = space + 1;
    while (end < line.size() && !isSpace(line[end]))
        ++end;
    if (end == space + 1 || (spaceAfterTarget && (end == line.size() || line[end] != ' ')))
        invalidRequest();
    return {line.left(space), line.mid(space + 1, end - space - 1), end};
}

bool isStrictUtf8(QByteArrayView bytes)
{
    // Stateless makes a sequence cut off at the end count as an error. Decoding happens on the
    // conversion to QString, so the unused text must stay for hasError() to mean anything.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    Q_UNUSED(text);
    return !decoder.hasError();
}

// The path and query of an absolute target, exactly as the client wrote them.
QByteArray originForm(const QByteArray &target)
{
    qsizetype start = 0;
    const qsizetype scheme = target.indexOf("://");
    if (scheme >= 0) {
        start = target.size();
        for (qsizetype i = scheme + 3; i < target.size(); ++i) {
            if (target[i] == '/' || target[i] == '?' || target[i] == '#') {
                start = i;
                break;
            }
        }
    }
    QByteArray origin = target.mid(start);
    const qsizetype fragment = origin.indexOf('#');
    if (fragment >= 0)
        origin.truncate(fragment);
    if (!origin.startsWith('/'))
        origin.prepend('/');
    return origin;
}

bool isHeader(QByteArrayView line, QByteArrayView name)
{
    // The colon must follow the name directly, so "Connection-Id: 1" does not match "Connection".
    // The size test comes first to keep the index in range.
    return line.size() > name.size() && line[name.size()] == ':'
        && line.first(name.size()).compare(name, Qt::CaseInsensitive) == 0;
}

} // namespace

ClientProtocol detectProtocol(const QByteArray &firstChunk)
{
    // Lengths are given because the greetings contain zero bytes, where a plain C string would
    // end. The chunk must equal a greeting in full, not just start with it.
    static const std::array<QByteArray, 3> greetings{QByteArray("\x05\x01\x00", 3),
                                                      QByteArray("\x05\x02\x00\x01", 4),
                                                      QByteArray("\x05\x02\x00\x02", 4)};
    for (const QByteArray &greeting : greetings)
        if (firstChunk == greeting)
            return ClientProtocol::socks5;
    if (firstChunk.startsWith("CONNECT"))
        return ClientProtocol::httpsTunnel;
    static const std::array<QByteArray, 8> methods{"GET",     "HEAD",  "POST",  "PUT",
                                                   "DELETE",  "OPTIONS", "TRACE", "PATCH"};
    for (const QByteArray &method : methods)
        if (firstChunk.startsWith(method))
            return ClientProtocol::http;
    return ClientProtocol::unknown;
}

Destination parseHttpTarget(const QByteArray &firstChunk)
{
    const RequestLine line = readRequestLine(firstChunk, true);
    // fromUtf8 below would turn bad bytes into replacement characters and so change the target,
    // hence the check comes first.
    if (!isStrictUtf8(QByteArrayView(firstChunk).first(line.targetEnd)))
        invalidRequest();
    const QUrl url(QString::fromUtf8(line.target), QUrl::StrictMode);
    const int port = url.port(80);
    if (!url.isValid() || url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0
        || url.host().isEmpty() || port <= 0)
        invalidRequest();
    return {url.host(QUrl::FullyEncoded), quint16(port)};
}

Destination parseConnectTarget(const QByteArray &firstChunk)
{
    if (!firstChunk.startsWith("CONNECT "))
        invalidRequest();
    const RequestLine line = readRequestLine(firstChunk, true);
    const QList<QByteArray> parts = line.target.split(':');
    if (parts.size() != 2 || parts[0].isEmpty())
        invalidRequest();
    bool ok = false;
    const int port = parts[1].toInt(&ok);
    // The range is checked before the narrowing to quint16, where 70000 would wrap to 4464.
    if (!ok || port <= 0 || port > 65535)
        invalidRequest();
    return {QString::fromUtf8(parts[0]), quint16(port)};
}

qsizetype requestHeaderEnd(const QByteArray &buffer)
{
    const qsizetype blank = buffer.indexOf(kBlankLine);
    return blank < 0 ? -1 : blank + kBlankLine.size();
}

QByteArray rewriteRequestHeader(const QByteArray &header)
{
    const RequestLine line = readRequestLine(header, false);
    const qsizetype firstLineEnd = header.indexOf(kLineEnd);
    // Where the closing blank line must begin. Input shorter than four bytes makes this negative
    // and is refused, as are body bytes after the blank line.
    const qsizetype blank = header.size() - kBlankLine.size();
    if (firstLineEnd < 0 || blank < firstLineEnd || !header.endsWith(kBlankLine))
        invalidRequest();

    QByteArray out;
    out.reserve(header.size() + 32);
    out += line.method;
    out += ' ';
    out += originForm(line.target);
    // Copies the rest of the line, such as " HTTP/1.1". The target ends at white space, CR
    // included, so targetEnd never lies past firstLineEnd.
    out += QByteArrayView(header).sliced(line.targetEnd, firstLineEnd - line.targetEnd);
    out += kLineEnd;

    // One "Connection: close" in place of the first Connection or Proxy-Connection header;
    // any other of those, and their folded continuation lines, go away.
    bool connectionWritten = false;
    bool dropping = false;
    qsizetype pos = firstLineEnd + kLineEnd.size();
    // The last header line's CR LF starts at blank, so the loop stops at blank + 2, before the
    // empty line. Without headers pos starts there and nothing is copied.
    while (pos < blank + kLineEnd.size()) {
        const qsizetype end = header.indexOf(kLineEnd, pos);
        const QByteArrayView text = QByteArrayView(header).sliced(pos, end - pos);
        pos = end + kLineEnd.size();
        const bool continuation = !text.isEmpty() && (text[0] == ' ' || text[0] == '\t');
        if (continuation && dropping)
            continue;
        dropping = false;
        if (!continuation && (isHeader(text, "Connection") || isHeader(text, "Proxy-Connection"))) {
            dropping = true;
            if (connectionWritten)
                continue;
            connectionWritten = true;
            out += "Connection: close";
        } else {
            out += text;
        }
        out += kLineEnd;
    }
    // HTTP/1.1 keeps connections open by default, so the header is added when the client sent
    // none.
    if (!connectionWritten)
        out += "Connection: close\r\n";
    out += kLineEnd;
    return out;
}

} // namespace ravo::proxy
