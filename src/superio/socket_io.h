#pragma once
// Waiting on sockets with a time limit, failing as the HTTP client's transport errors.
#include "http/options.h"

#include <QCoro/QCoroTask>

class QAbstractSocket;
class QSslSocket;

namespace ravo::superio {

// TCP connect to `host` (an address or a name) within `timeout`.
QCoro::Task<> connectSocket(QAbstractSocket &socket, QString host, quint16 port, http::Timeout timeout);
// Client-side TLS handshake within `timeout` (the socket is configured by the caller).
QCoro::Task<> encryptSocket(QSslSocket &socket, http::Timeout timeout);
// Waits until the socket has data to read (true) or was closed (false); throws a
// receive timeout when `timeout` passes first.
QCoro::Task<bool> waitReadable(QAbstractSocket &socket, http::Timeout timeout);

// Waits until some written data left the socket (true), or it closed or `timeout` passed (false).
QCoro::Task<bool> waitWritten(QAbstractSocket &socket, http::Timeout timeout);

} // namespace ravo::superio
