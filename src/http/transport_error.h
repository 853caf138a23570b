#pragma once
// The one error of the HTTP client: a request that did not produce a successful (2xx)
// response. A non-2xx status is a BadResponse that still carries the whole response.
#include "http/request.h"

#include <exception>

namespace ravo::http {

class TransportError : public std::exception {
public:
    enum class Kind {
        ConnectionTimeout,
        SendTimeout,
        ReceiveTimeout,
        Cancelled,
        Connection,  // refused, reset, closed, unreadable protocol data
        Tls,         // handshake failed, certificate refused
        BadResponse, // the server answered with a status outside 2xx
        TooLarge,    // a reply read into memory passed the client's limit
        Other,       // anything else (a file that cannot be written, ...)
    };

    TransportError(Kind kind, QString message);

    static TransportError connectionTimeout(Timeout timeout);
    static TransportError sendTimeout(Timeout timeout);
    static TransportError receiveTimeout(Timeout timeout);
    static TransportError cancelled(std::optional<QString> reason);
    static TransportError connection(QString message);
    static TransportError tls(QString message);
    static TransportError badResponse(Response response);
    static TransportError tooLarge(qint64 limit);

    Kind kind() const { return m_kind; }
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_what.constData(); }
    // "<kind>: <message>", for log lines.
    QString toString() const;

    bool isTimeout() const;
    // The limit that ran out (timeouts only; zero when the request had none).
    std::chrono::milliseconds timeout() const { return m_timeout; }
    const std::optional<QString> &cancelReason() const { return m_cancelReason; }
    // BadResponse: status, headers and the body as bytes (and JSON when it parses).
    const std::optional<Response> &response() const { return m_response; }
    // The request that failed; set by the client.
    const Request &request() const { return m_request; }
    void setRequest(Request request) { m_request = std::move(request); }

    static QString kindName(Kind kind);

private:
    void updateWhat();

    Kind m_kind;
    QString m_message;
    QByteArray m_what;
    std::chrono::milliseconds m_timeout{0};
    std::optional<QString> m_cancelReason;
    std::optional<Response> m_response;
    Request m_request;
};

// A failure for a log line: a transport error as "<kind>: <message>", any other exception
// by its what().
QString describeFailure(const std::exception_ptr &failure);

} // namespace ravo::http
