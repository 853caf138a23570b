/*
 * Builds the client's errors and their texts. The factories pick a kind and compose the message;
 * updateWhat renders both into stored UTF-8 bytes, which what() hands out as a plain pointer. Code
 * that changes the message after construction has to call updateWhat again, or what() keeps the
 * old text.
 */
#include "http/transport_error.h"

namespace ravo::http {

TransportError::TransportError(Kind kind, QString message) : m_kind(kind), m_message(std::move(message))
{
    updateWhat();
}

void TransportError::updateWhat()
{
    m_what = toString().toUtf8();
}

// An unset limit is stored and printed as 0 ms. A limit of 5000 gives "connection timeout: The
// connection took longer than 5000 ms to be established."
TransportError TransportError::connectionTimeout(Timeout timeout)
{
    TransportError error(Kind::ConnectionTimeout, {});
    error.m_timeout = timeout.value_or(std::chrono::milliseconds(0));
    error.m_message = QStringLiteral("The connection took longer than %1 ms to be established.")
                         .arg(error.m_timeout.count());
    // The constructor rendered an empty message; this replaces that text.
    error.updateWhat();
    return error;
}

TransportError TransportError::sendTimeout(Timeout timeout)
{
    TransportError error(Kind::SendTimeout, {});
    error.m_timeout = timeout.value_or(std::chrono::milliseconds(0));
    error.m_message = QStringLiteral("Sending the request took longer than %1 ms.").arg(error.m_timeout.count());
    error.updateWhat();
    return error;
}

TransportError TransportError::receiveTimeout(Timeout timeout)
{
    TransportError error(Kind::ReceiveTimeout, {});
    error.m_timeout = timeout.value_or(std::chrono::milliseconds(0));
    error.m_message = QStringLiteral("No response data arrived for %1 ms.").arg(error.m_timeout.count());
    error.updateWhat();
    return error;
}

TransportError TransportError::cancelled(std::optional<QString> reason)
{
    TransportError error(Kind::Cancelled,
                         reason ? QStringLiteral("The request was cancelled: %1").arg(*reason)
                                : QStringLiteral("The request was cancelled."));
    // Moved only now, because composing the message reads the reason.
    error.m_cancelReason = std::move(reason);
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
    // Copied before response is moved from; in the other order the request would come from an
    // emptied object.
    error.m_request = response.request;
    error.m_response = std::move(response);
    return error;
}

TransportError TransportError::tooLarge(qint64 limit)
{
    return TransportError(Kind::TooLarge, QStringLiteral("The reply is larger than %1 bytes.").arg(limit));
}

bool TransportError::isTimeout() const
{
    return m_kind == Kind::ConnectionTimeout || m_kind == Kind::SendTimeout || m_kind == Kind::ReceiveTimeout;
}

QString TransportError::toString() const
{
    return kindName(m_kind) + QStringLiteral(": ") + m_message;
}

QString TransportError::kindName(Kind kind)
{
    // Without a default label, compilers can warn about a kind that has no name here; the return
    // after the switch serves values outside the enum.
    switch (kind) {
    case Kind::ConnectionTimeout: return QStringLiteral("connection timeout");
    case Kind::SendTimeout: return QStringLiteral("send timeout");
    case Kind::ReceiveTimeout: return QStringLiteral("receive timeout");
    case Kind::Cancelled: return QStringLiteral("cancelled");
    case Kind::Connection: return QStringLiteral("connection error");
    case Kind::Tls: return QStringLiteral("TLS error");
    case Kind::BadResponse: return QStringLiteral("bad response");
    case Kind::TooLarge: return QStringLiteral("reply too large");
    case Kind::Other: return QStringLiteral("error");
    }
    return QStringLiteral("error");
}

// Rethrowing gives access to the type behind the pointer. The pointer must hold an exception, as
// rethrow_exception does not accept null. TransportError is caught first because it is itself a
// std::exception and handlers are tried in order.
QString describeFailure(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const TransportError &error) {
        return error.toString();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

} // namespace ravo::http
