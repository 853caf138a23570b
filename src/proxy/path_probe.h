#pragma once
// Proof that the tunnel carries traffic: through the local client's SOCKS5 port, a connection
// to the service's health address and an answer from it. Over https the server's first
// handshake message is the answer (its certificate is not judged: nothing is sent and nothing
// read is trusted); over http, the status line of a HEAD request.
#include <QCoro/QCoroTask>
#include <QUrl>

#include <chrono>

class QObject;

namespace ravo::proxy {

// Whether the target answered within the time-out. The probe belongs to `context`: when that
// goes away first, the waiting coroutine is never resumed.
QCoro::Task<bool> probeThroughSocks(QObject *context, int socksPort, QUrl target, std::chrono::milliseconds timeout);

} // namespace ravo::proxy
