/*
 * Checks the functions that read the start of a client's connection to the proxy, using byte
 * arrays only and no sockets. detectProtocol sorts the first bytes into SOCKS5, CONNECT tunnel or
 * plain HTTP, or says that it needs more. parseHttpTarget and parseConnectTarget take host and
 * port from the request line, and requestHeaderEnd finds where the header stops.
 * rewriteRequestHeader turns a request meant for a proxy into one for the destination server. The
 * parsers and the rewriter report unusable input by throwing RequestError.
 */
#include "proxy/server/http_request.h"

#include <gtest/gtest.h>

using namespace ravo::proxy;

// The result undecided means that more bytes can still settle it, while unknown is final. A SOCKS5
// greeting is the version, a method count and that many methods: 05 03 00 01 announces three and
// brings two, so it is undecided, while a count of 0 is unknown. Method names are case-sensitive,
// so "connect x" is plain HTTP and not a tunnel.
TEST(DetectProtocol, OnceEnoughBytesHaveArrived)
{
    const struct
    {
        // The SOCKS rows give their length because a QByteArray made from a bare literal stops at
        // the first zero byte.
        QByteArray head;
        ClientProtocol expected;
    } cases[] = {
        // SOCKS5 by its structure, whatever the methods, and with the request behind it.
        {QByteArray("\x05\x01\x00", 3), ClientProtocol::socks5},
        {QByteArray("\x05\x02\x00\x01", 4), ClientProtocol::socks5},
        {QByteArray("\x05\x03\x00\x01\x02", 5), ClientProtocol::socks5},
        {QByteArray("\x05\x02\x02\x00", 4), ClientProtocol::socks5},
        {QByteArray("\x05\x01\x02", 3), ClientProtocol::socks5},
        {QByteArray("\x05\x01\x00\x05\x01\x00\x03", 7), ClientProtocol::socks5},
        {QByteArray("\x05", 1), ClientProtocol::undecided},
        {QByteArray("\x05\x03\x00\x01", 4), ClientProtocol::undecided},
        {QByteArray("\x05\x00", 2), ClientProtocol::unknown},
        {QByteArray("\x04\x01\x00\x50", 4), ClientProtocol::unknown},
        // HTTP: CONNECT, or any method token once the space after it has come.
        {"CONNECT example.com:443 HTTP/1.1\r\n\r\n", ClientProtocol::httpsTunnel},
        {"CONNECT ", ClientProtocol::httpsTunnel},
        {"CONNEC", ClientProtocol::undecided},
        {"GET http://example.com/ HTTP/1.1\r\n", ClientProtocol::http},
        {"GET ", ClientProtocol::http},
        {"GE", ClientProtocol::undecided},
        {"PROPFIND http://dav.example/ HTTP/1.1\r\n", ClientProtocol::http},
        {"MKCOL x", ClientProtocol::http},
        {"get http://example.com/ HTTP/1.1\r\n", ClientProtocol::http},
        {"connect x", ClientProtocol::http},
        {"M-SEARCH * HTTP/1.1\r\n", ClientProtocol::http},
        {" GET / HTTP/1.1\r\n", ClientProtocol::unknown},
        {"GET\t/", ClientProtocol::unknown},
        {"G(T /", ClientProtocol::unknown},
        {"\x16\x03\x01\x02\x00", ClientProtocol::unknown},
        {"", ClientProtocol::undecided},
    };
    // Failures print the bytes as hex, since the SOCKS rows are not readable text.
    for (const auto &c : cases)
        EXPECT_EQ(detectProtocol(c.head), c.expected) << c.head.toHex().toStdString();
    // A lone carriage return does not finish the line; the line feed has to be there too.
    EXPECT_FALSE(hasRequestLine("GET http://example.com/ HTTP/1.1\r"));
    EXPECT_TRUE(hasRequestLine("GET http://example.com/ HTTP/1.1\r\n"));
}

// Without a port the result is 80. The host comes back in lower case, without the brackets of an
// IPv6 address, and in its ASCII "xn--" form if it has other letters.
TEST(ParseHttpTarget, HostAndPortOfAbsoluteTargets)
{
    const struct
    {
        // Some literals are split, as in "\xbc" "cher", because a hex escape takes in every hex
        // digit that follows and would swallow the c.
        QByteArray chunk;
        QString host;
        quint16 port;
    } cases[] = {
        {"GET http://example.com/a/b?x=1 HTTP/1.1\r\nHost: example.com\r\n\r\n", "example.com", 80},
        {"POST http://example.com:8080/ HTTP/1.1\r\n", "example.com", 8080},
        {"GET http://[::1]:8080/ HTTP/1.1\r\n", "::1", 8080},
        {"GET HTTP://Example.COM/ HTTP/1.0\r\n", "example.com", 80},
        {"GET http://127.0.0.1:9/ HTTP/1.1\r\n", "127.0.0.1", 9},
        {"GET http://b\xc3\xbc" "cher.example/ HTTP/1.1\r\n", "xn--bcher-kva.example", 80},
        // The body may be any bytes: only the request line has to be text.
        {"POST http://example.com/ HTTP/1.1\r\nContent-Length: 2\r\n\r\n\xff\xfe", "example.com", 80},
    };
    for (const auto &c : cases) {
        const Destination target = parseHttpTarget(c.chunk);
        EXPECT_EQ(target.host, c.host) << c.chunk.toStdString();
        EXPECT_EQ(target.port, c.port) << c.chunk.toStdString();
    }
}

TEST(ParseHttpTarget, RejectsWhatCannotBeForwarded)
{
    // The origin form is refused even though a Host header names the server, so that header is no
    // substitute for the target. Two spaces after GET leave an empty target. Port 0 is refused
    // like 99999, which is above the limit of 65535.
    const QByteArray cases[] = {
        "GET / HTTP/1.1\r\nHost: example.com\r\n\r\n", // origin form: no host to go to
        "GET https://example.com/ HTTP/1.1\r\n",       // not a plain HTTP target
        "GET http://example.com:0/ HTTP/1.1\r\n",
        "GET http://example.com:99999/ HTTP/1.1\r\n",
        "GET http:///path HTTP/1.1\r\n",
        "GET  http://example.com/ HTTP/1.1\r\n",
        "GET http://example.com/\r\n",                 // no space after the target
        "GET http://example.com/",                     // request line not complete
        "GET",
        "GET http://ex\xff" "ample.com/ HTTP/1.1\r\n", // request line not UTF-8
    };
    for (const QByteArray &chunk : cases)
        EXPECT_THROW(parseHttpTarget(chunk), RequestError) << chunk.toStdString();
}

TEST(ParseConnectTarget, AuthorityForm)
{
    const struct
    {
        QByteArray chunk;
        QString host;
        quint16 port;
    } cases[] = {
        {"CONNECT www.example.com:443 HTTP/1.1\r\nHost: x\r\n\r\n", "www.example.com", 443},
        {"CONNECT 10.0.0.1:22 HTTP/1.1\r\n", "10.0.0.1", 22},
        {"CONNECT [::1]:443 HTTP/1.1\r\n", "::1", 443},
        {"CONNECT [2001:db8::8:800:200c:417a]:8443 HTTP/1.0\r\n", "2001:db8::8:800:200c:417a", 8443},
        {"CONNECT [::ffff:192.0.2.1]:65535 HTTP/1.1\r\n", "::ffff:192.0.2.1", 65535},
    };
    for (const auto &c : cases) {
        const Destination target = parseConnectTarget(c.chunk);
        EXPECT_EQ(target.host, c.host) << c.chunk.toStdString();
        EXPECT_EQ(target.port, c.port) << c.chunk.toStdString();
    }

    // A port must consist of digits, so "+443" fails although many number parsers would accept the
    // sign. "::1:443" is itself a valid IPv6 address, which is why the port could not be told
    // apart without brackets. Brackets in turn may hold nothing but an IPv6 address. The row with
    // a zero byte states its length of 32 so that the bytes after the zero are kept.
    const QByteArray invalid[] = {
        "CONNECT www.example.com HTTP/1.1\r\n\r\n",
        "CONNECT www.example.com: HTTP/1.1\r\n\r\n",
        "CONNECT :443 HTTP/1.1\r\n\r\n",
        "CONNECT www.example.com:https HTTP/1.1\r\n\r\n",
        "CONNECT www.example.com:70000 HTTP/1.1\r\n\r\n",
        "CONNECT www.example.com:+443 HTTP/1.1\r\n\r\n",
        "CONNECT ::1:443 HTTP/1.1\r\n\r\n",     // an IPv6 address needs its brackets
        "CONNECT [::1] HTTP/1.1\r\n\r\n",
        "CONNECT [::1:443 HTTP/1.1\r\n\r\n",
        "CONNECT ::1]:443 HTTP/1.1\r\n\r\n",
        "CONNECT []:443 HTTP/1.1\r\n\r\n",
        "CONNECT [example.com]:443 HTTP/1.1\r\n\r\n",
        QByteArray("CONNECT [::\0[x]:443 HTTP/1.1\r\n\r\n", 32), // what the system's parser would stop short of
        "CONNECT ex[am]ple.com:443 HTTP/1.1\r\n\r\n",
        "CONNECT www.example.com:443\r\n\r\n",
        "CONNECTwww.example.com:443 HTTP/1.1\r\n\r\n",
    };
    for (const QByteArray &chunk : invalid)
        EXPECT_THROW(parseConnectTarget(chunk), RequestError) << chunk.toStdString();
}

// The result is the offset just behind the blank line, which is also the length of the header: 14
// characters of request line plus two CRLF pairs make 18. The second blank line belongs to the
// body and is ignored. A single CRLF at the end only closes a header line, so the answer is -1.
TEST(RequestHeaderEnd, FindsTheFirstBlankLine)
{
    EXPECT_EQ(requestHeaderEnd("GET / HTTP/1.1\r\nHost: a\r\n"), -1);
    EXPECT_EQ(requestHeaderEnd("GET / HTTP/1.1\r\n\r\nbody\r\n\r\n"), 18);
}

TEST(RewriteRequestHeader, OriginFormTargetAndConnectionClose)
{
    const QByteArray in = "GET http://H/a/b?x=1 HTTP/1.1\r\n"
                          "Host: H\r\n"
                          "Proxy-Connection: keep-alive\r\n"
                          "Accept: */*\r\n\r\n";
    // Connection: close takes the place of Proxy-Connection, and the other headers keep their
    // order.
    EXPECT_EQ(rewriteRequestHeader(in), QByteArray("GET /a/b?x=1 HTTP/1.1\r\n"
                                                   "Host: H\r\n"
                                                   "Connection: close\r\n"
                                                   "Accept: */*\r\n\r\n"));
}

TEST(RewriteRequestHeader, Cases)
{
    // The new Connection header goes where the first Connection or Proxy-Connection stood, and
    // further ones are dropped. If there was none, it is added as the last header. Headers listed
    // in Connection are removed, ignoring case and spaces around the names, but Host and
    // Transfer-Encoding survive being listed. Upgrade is kept only if Connection names it too, and
    // the value is then "Upgrade" instead of "close".
    const struct
    {
        const char *name;
        // A line starting with a space continues the header before it and shares its fate: "
        // Upgrade" goes with the replaced Connection, while " b" stays with X-Other.
        QByteArray in;
        // Compared byte for byte, so case, order and spacing of the kept headers count. The byte
        // e9 is not valid UTF-8 here and must still pass through, although the request line itself
        // has to be UTF-8.
        QByteArray out;
    } cases[] = {
        {"connection header added when missing", "GET http://h/ HTTP/1.1\r\nHost: h\r\n\r\n",
         "GET / HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n"},
        {"empty path becomes /", "GET http://h:81 HTTP/1.0\r\n\r\n", "GET / HTTP/1.0\r\nConnection: close\r\n\r\n"},
        {"query without path", "GET http://h?q=1 HTTP/1.1\r\n\r\n", "GET /?q=1 HTTP/1.1\r\nConnection: close\r\n\r\n"},
        {"fragment dropped", "GET http://h/p#frag HTTP/1.1\r\n\r\n", "GET /p HTTP/1.1\r\nConnection: close\r\n\r\n"},
        {"percent escapes kept as written", "GET http://h/%7Ea%20b?q=%41 HTTP/1.1\r\n\r\n",
         "GET /%7Ea%20b?q=%41 HTTP/1.1\r\nConnection: close\r\n\r\n"},
        {"any letter case, one Connection kept",
         "GET http://h/ HTTP/1.1\r\nPROXY-CONNECTION: Keep-Alive\r\nconnection: keep-alive, Upgrade\r\nX: 1\r\n\r\n",
         "GET / HTTP/1.1\r\nConnection: close\r\nX: 1\r\n\r\n"},
        {"folded continuation of a replaced header dropped",
         "GET http://h/ HTTP/1.1\r\nConnection: keep-alive,\r\n Upgrade\r\nX-Other: a\r\n b\r\n\r\n",
         "GET / HTTP/1.1\r\nConnection: close\r\nX-Other: a\r\n b\r\n\r\n"},
        {"header names merely containing the word stay",
         "GET http://h/ HTTP/1.1\r\nX-Proxy-Connection-Id: 7\r\n\r\n",
         "GET / HTTP/1.1\r\nX-Proxy-Connection-Id: 7\r\nConnection: close\r\n\r\n"},
        {"proxy credentials and hop-by-hop headers stay here",
         "GET http://h/ HTTP/1.1\r\nProxy-Authorization: Basic dXNlcjpwdw==\r\nKeep-Alive: 300\r\nTE: trailers\r\n"
         "Accept: */*\r\nproxy-authorization: Basic eDp5\r\n\r\n",
         "GET / HTTP/1.1\r\nAccept: */*\r\nConnection: close\r\n\r\n"},
        {"headers named by Connection stay here, framing and host go on",
         "POST http://h/ HTTP/1.1\r\nHost: h\r\nConnection: X-Hop, x-other ,Host, Transfer-Encoding\r\nX-Hop: 1\r\n"
         "X-Other: 2\r\nX-Kept: 3\r\nTransfer-Encoding: chunked\r\n\r\n",
         "POST / HTTP/1.1\r\nHost: h\r\nConnection: close\r\nX-Kept: 3\r\nTransfer-Encoding: chunked\r\n\r\n"},
        {"a WebSocket upgrade keeps Connection: Upgrade and its Upgrade header",
         "GET http://h/chat HTTP/1.1\r\nHost: h\r\nProxy-Connection: keep-alive\r\nConnection: keep-alive, Upgrade\r\n"
         "Upgrade: websocket\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n",
         "GET /chat HTTP/1.1\r\nHost: h\r\nConnection: Upgrade\r\nUpgrade: websocket\r\n"
         "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n"},
        {"Upgrade without the connection option is no upgrade",
         "GET http://h/ HTTP/1.1\r\nUpgrade: websocket\r\nConnection: keep-alive\r\n\r\n",
         "GET / HTTP/1.1\r\nConnection: close\r\n\r\n"},
        {"non-ASCII header bytes kept as received",
         QByteArray("GET http://h/ HTTP/1.1\r\nX-Name: caf\xe9 \xe6\x97\xa5\r\n\r\n"),
         QByteArray("GET / HTTP/1.1\r\nX-Name: caf\xe9 \xe6\x97\xa5\r\nConnection: close\r\n\r\n")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(rewriteRequestHeader(c.in), c.out) << c.name;
}

// Both inputs contain the blank line that ends a header, so finding that end does not make a
// request valid: the first has no method and the second no target.
TEST(RewriteRequestHeader, RejectsAHeaderWithoutRequestLine)
{
    EXPECT_THROW(rewriteRequestHeader(" \r\n\r\n"), RequestError);
    EXPECT_THROW(rewriteRequestHeader("GET\r\n\r\n"), RequestError);
}
