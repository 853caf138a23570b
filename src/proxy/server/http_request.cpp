#include "proxy/server/http_request.h"

#include <QStringDecoder>
#include <QUrl>

#include <QList>

#include <arpa/inet.h>
#include <cctype>
#include <vector>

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

constexpr char kSocksVersion = 5;

// RFC 9110's tchar: what a method name (and a header name) is made of.
bool isTokenChar(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

// A port in decimal digits only, 1 to 65535.
int portNumber(QByteArrayView text)
{
    if (text.isEmpty() || text.size() > 5)
        invalidRequest();
    int port = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            invalidRequest();
        port = port * 10 + (c - '0');
    }
    if (port <= 0 || port > 65535)
        invalidRequest();
    return port;
}

bool isIpv6Literal(QByteArrayView text)
{
    // Hex digits, colons and the dots of an embedded IPv4 address only: inet_pton() would stop
    // at a NUL and take what comes before it.
    for (char c : text)
        if (!std::isxdigit(quint8(c)) && c != ':' && c != '.')
            return false;
    in6_addr address;
    return !text.isEmpty() && ::inet_pton(AF_INET6, text.toByteArray().constData(), &address) == 1;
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

// One header field as received: its name and its lines (folded continuation lines included),
// each with its line end.
struct HeaderField
{
    QByteArrayView name;
    QByteArrayView lines;
};

// The fields between the request line and the blank line. A line without a colon counts as a
// field without a name and is kept as it is.
std::vector<HeaderField> headerFields(const QByteArray &header, qsizetype from, qsizetype to)
{
    std::vector<HeaderField> fields;
    qsizetype pos = from;
    while (pos < to) {
        const qsizetype end = header.indexOf(kLineEnd, pos) + kLineEnd.size();
        const QByteArrayView text = QByteArrayView(header).sliced(pos, end - pos);
        const bool continuation = text[0] == ' ' || text[0] == '\t';
        if (continuation && !fields.empty()) {
            HeaderField &last = fields.back();
            last.lines = QByteArrayView(last.lines.data(), last.lines.size() + text.size());
        } else {
            const qsizetype colon = text.indexOf(':');
            fields.push_back({colon > 0 ? text.first(colon).trimmed() : QByteArrayView(), text});
        }
        pos = end;
    }
    return fields;
}

bool sameName(QByteArrayView a, QByteArrayView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool isConnectionHeader(QByteArrayView name)
{
    return sameName(name, "Connection") || sameName(name, "Proxy-Connection");
}

// What of a request concerns only the hop from the client to this proxy.
struct HopByHop
{
    // The options the Connection (and Proxy-Connection) headers list, in lower case.
    QList<QByteArray> options;
    // Connection names "upgrade" and an Upgrade header is there: a WebSocket, say.
    bool upgrade = false;

    bool drops(QByteArrayView name) const
    {
        if (name.isEmpty())
            return false;
        if (sameName(name, "Upgrade"))
            return !upgrade;
        // Whatever Connection says, the request's framing and host go on.
        if (sameName(name, "Content-Length") || sameName(name, "Transfer-Encoding") || sameName(name, "Host"))
            return false;
        if (sameName(name, "Proxy-Authorization") || sameName(name, "Keep-Alive") || sameName(name, "TE"))
            return true;
        return options.contains(name.toByteArray().toLower());
    }
};

HopByHop hopByHop(const std::vector<HeaderField> &fields)
{
    HopByHop hop;
    bool upgradeHeader = false;
    for (const HeaderField &field : fields) {
        if (sameName(field.name, "Upgrade"))
            upgradeHeader = true;
        if (!isConnectionHeader(field.name))
            continue;
        const QByteArrayView value = field.lines.sliced(field.lines.indexOf(':') + 1);
        for (const QByteArray &option : value.toByteArray().simplified().split(','))
            if (const QByteArray name = option.trimmed().toLower(); !name.isEmpty())
                hop.options.push_back(name);
    }
    hop.upgrade = upgradeHeader && hop.options.contains("upgrade");
    return hop;
}

} // namespace

ClientProtocol detectProtocol(QByteArrayView head)
{
    if (head.isEmpty())
        return ClientProtocol::undecided;
    if (head[0] == kSocksVersion) {
        if (head.size() < 2)
            return ClientProtocol::undecided;
        const int methods = quint8(head[1]);
        if (methods == 0)
            return ClientProtocol::unknown;
        return head.size() < 2 + methods ? ClientProtocol::undecided : ClientProtocol::socks5;
    }
    for (qsizetype i = 0; i < head.size(); ++i) {
        if (head[i] == ' ' && i > 0)
            return head.first(i) == "CONNECT" ? ClientProtocol::httpsTunnel : ClientProtocol::http;
        if (!isTokenChar(head[i]))
            return ClientProtocol::unknown;
    }
    return ClientProtocol::undecided;
}

bool hasRequestLine(QByteArrayView head)
{
    return head.contains('\n');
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
    const QByteArrayView target(line.target);
    const qsizetype colon = target.lastIndexOf(':');
    if (colon <= 0)
        invalidRequest();
    const int port = portNumber(target.sliced(colon + 1));
    QByteArrayView host = target.first(colon);
    if (host.startsWith('[') || host.endsWith(']')) {
        if (host.size() < 2 || !host.startsWith('[') || !host.endsWith(']'))
            invalidRequest();
        host = host.sliced(1).chopped(1);
        if (!isIpv6Literal(host))
            invalidRequest();
    } else if (host.contains(':') || host.contains('[') || host.contains(']')) {
        invalidRequest();
    }
    return {QString::fromUtf8(host), quint16(port)};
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
    const qsizetype blank = header.size() - kBlankLine.size();
    if (firstLineEnd < 0 || blank < firstLineEnd || !header.endsWith(kBlankLine))
        invalidRequest();

    const std::vector<HeaderField> fields = headerFields(header, firstLineEnd + kLineEnd.size(), blank + kLineEnd.size());
    const HopByHop hop = hopByHop(fields);

    QByteArray out;
    out.reserve(header.size() + 32);
    out += line.method;
    out += ' ';
    out += originForm(line.target);
    out += QByteArrayView(header).sliced(line.targetEnd, firstLineEnd - line.targetEnd);
    out += kLineEnd;
    const QByteArrayView connection = hop.upgrade ? "Connection: Upgrade\r\n" : "Connection: close\r\n";
    bool connectionWritten = false;
    for (const HeaderField &field : fields) {
        if (isConnectionHeader(field.name)) {
            if (!std::exchange(connectionWritten, true))
                out += connection;
        } else if (!hop.drops(field.name)) {
            out += field.lines;
        }
    }
    if (!connectionWritten)
        out += connection;
    out += kLineEnd;
    return out;
}

} // namespace ravo::proxy
