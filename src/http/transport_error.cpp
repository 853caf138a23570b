#include "http/transport_error.h"

namespace ravo::http {

TransportError::TransportError(Kind kind, QString message) : _kind(kind), _message(std::move(message))
{
    updateWhat();
}

void TransportError::updateWhat()
{
    _what = toString().toUtf8();
}

TransportError TransportError::connectionTimeout(Timeout timeout)
{
    TransportError error(Kind::ConnectionTimeout, {});
    error._timeout = timeout.value_or(std::chrono::milliseconds(0));
    error._message = QStringLiteral("The connection took longer than %1 ms to be established.")
                         .arg(error._timeout.count());
    error.updateWhat();
    return error;
}

TransportError TransportError::sendTimeout(Timeout timeout)
{
    TransportError error(Kind::SendTimeout, {});
    error._timeout = timeout.value_or(std::chrono::milliseconds(0));
    error._message = QStringLiteral("Sending the request took longer than %1 ms.").arg(error._timeout.count());
    error.updateWhat();
    return error;
}

TransportError TransportError::receiveTimeout(Timeout timeout)
{
    TransportError error(Kind::ReceiveTimeout, {});
    error._timeout = timeout.value_or(std::chrono::milliseconds(0));
    error._message = QStringLiteral("No response data arrived for %1 ms.").arg(error._timeout.count());
    error.updateWhat();
    return error;
}

TransportError TransportError::cancelled(std::optional<QString> reason)
{
    TransportError error(Kind::Cancelled,
                         reason ? QStringLiteral("The request was cancelled: %1").arg(*reason)
                                : QStringLiteral("The request was cancelled."));
    error._cancelReason = std::move(reason);
    return error;
}

TransportError TransportError::connection(QString message)
{
    return TransportError(Kind::Connection, std::move(message));
}

TransportError TransportError::tls(QString message)
{
    return TransportError(Kind::Tls, std::move(message));
}

TransportError TransportError::badResponse(Response response)
{
    TransportError error(Kind::BadResponse,
                         QStringLiteral("The server answered with status %1.").arg(response.statusCode));
    error._request = response.request;
    error._response = std::move(response);
    return error;
}

bool TransportError::isTimeout() const
{
    return _kind == Kind::ConnectionTimeout || _kind == Kind::SendTimeout || _kind == Kind::ReceiveTimeout;
}

QString TransportError::toString() const
{
    return kindName(_kind) + QStringLiteral(": ") + _message;
}

QString TransportError::kindName(Kind kind)
{
    switch (kind) {
    case Kind::ConnectionTimeout: return QStringLiteral("connection timeout");
    case Kind::SendTimeout: return QStringLiteral("send timeout");
    case Kind::ReceiveTimeout: return QStringLiteral("receive timeout");
    case Kind::Cancelled: return QStringLiteral("cancelled");
    case Kind::Connection: return QStringLiteral("connection error");
    case Kind::Tls: return QStringLiteral("TLS error");
    case Kind::BadResponse: return QStringLiteral("bad response");
    case Kind::Other: return QStringLiteral("error");
    }
    return QStringLiteral("error");
}

} // namespace ravo::http
