#pragma once
// What an HTTP or CONNECT client is told when its request cannot be carried: a status and a short
// plain-text body naming the cause, so that its user can tell a site that is down from a proxy
// that is broken.
#include <QByteArray>
#include <QString>

#include <exception>

namespace ravo::proxy {

struct Destination;

// "502 Bad Gateway": the upstream connection to `target` failed with `error` (a SocketError,
// a DestinationError when the site could not be reached).
QByteArray badGatewayReply(const Destination &target, const std::exception &error);
// "502 Bad Gateway": the upstream ended before it answered.
QByteArray noAnswerReply(const Destination &target);
// "504 Gateway Timeout": the upstream did not answer in time.
QByteArray gatewayTimeoutReply(const Destination &target);

} // namespace ravo::proxy
