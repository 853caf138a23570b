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

enum class ClientProtocol { undecided, unknown, socks5, httpsTunnel, http };

// Chosen from what the client has sent so far, however it was cut into reads: a SOCKS5
// greeting by its structure (version 5, a method count of at least one, that many methods,
// whatever they are), a CONNECT request, or any other method token followed by a space (plain
// HTTP). Undecided while the bytes could still become one of them.
ClientProtocol detectProtocol(QByteArrayView head);

// Whether the first line of an HTTP request has arrived (its target is known).
bool hasRequestLine(QByteArrayView head);

struct Destination
{
    QString host;
    quint16 port = 0;
};

// The host and port of a plain HTTP proxy request ("GET http://host[:port]/path HTTP/1.1").
// Throws RequestError("Invalid request").
Destination parseHttpTarget(const QByteArray &firstChunk);

// The host and port of "CONNECT host:port HTTP/1.1", the host a name, an IPv4 address or an
// IPv6 address in brackets ("[::1]:443", given without them). Throws RequestError("Invalid request").
Destination parseConnectTarget(const QByteArray &firstChunk);

// The offset just past the first blank line ("\r\n\r\n"), or -1 while it has not arrived.
qsizetype requestHeaderEnd(const QByteArray &buffer);

// Rewrites a complete request header (up to and including its blank line) for the origin
// server: the target in origin form; "Connection: close" in place of the first Connection or
// Proxy-Connection header, so that the origin ends the exchange after its response, except
// for an upgrade request (a WebSocket, say), which keeps "Connection: Upgrade" and its Upgrade
// header. What concerns only this hop is not forwarded: Proxy-Authorization (the user's proxy
// credentials), Keep-Alive, TE, Upgrade outside an upgrade, and every header the Connection
// headers name. Every other byte is kept as received. Throws RequestError("Invalid request").
QByteArray rewriteRequestHeader(const QByteArray &header);

} // namespace ravo::proxy
