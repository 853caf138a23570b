#pragma once
// Reading what a proxy client sends first: which protocol it speaks, where a plain HTTP or a
// CONNECT request wants to go, and the rewrite of a plain HTTP request header for the origin
// server. All of it works on bytes: header bytes that are not ASCII pass through untouched.
#include <QByteArray>
#include <QString>

#include <stdexcept>

namespace ravo::proxy {

// A client request that cannot be served; what() is the logged reason.
class RequestError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A request header that has not ended within this many bytes drops its client.
constexpr qsizetype kMaxRequestHeaderSize = 64 * 1024;

enum class ClientProtocol { unknown, socks5, httpsTunnel, http };

// Chosen from the client's first chunk: one of the SOCKS5 greetings this app accepts
// (05 01 00, 05 02 00 01, 05 02 00 02), a CONNECT request, or a plain HTTP method.
ClientProtocol detectProtocol(const QByteArray &firstChunk);

struct Destination
{
    QString host;
    quint16 port = 0;
};

// The host and port of a plain HTTP proxy request ("GET http://host[:port]/path HTTP/1.1").
// Throws RequestError("Invalid request").
Destination parseHttpTarget(const QByteArray &firstChunk);

// The host and port of "CONNECT host:port HTTP/1.1". Throws RequestError("Invalid request").
Destination parseConnectTarget(const QByteArray &firstChunk);

// The offset just past the first blank line ("\r\n\r\n"), or -1 while it has not arrived.
qsizetype requestHeaderEnd(const QByteArray &buffer);

// Rewrites a complete request header (up to and including its blank line) for the origin
// server: the target in origin form, "Proxy-Connection" turned into "Connection", and
// "Connection: close" so that the origin ends the exchange after its response. Every other
// byte is kept as received. Throws RequestError("Invalid request").
QByteArray rewriteRequestHeader(const QByteArray &header);

} // namespace ravo::proxy
