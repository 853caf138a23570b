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

    Kind kind() const { return _kind; }
    const QString &message() const { return _message; }
    const char *what() const noexcept override { return _what.constData(); }
    // "<kind>: <message>", for log lines.
    QString toString() const;

    bool isTimeout() const;
    // The limit that ran out (timeouts only; zero when the request had none).
    std::chrono::milliseconds timeout() const { return _timeout; }
    const std::optional<QString> &cancelReason() const { return _cancelReason; }
    // BadResponse: status, headers and the body as bytes (and JSON when it parses).
    const std::optional<Response> &response() const { return _response; }
    // The request that failed; set by the client.
    const Request &request() const { return _request; }
    void setRequest(Request request) { _request = std::move(request); }

    static QString kindName(Kind kind);

private:
    void updateWhat();

    Kind _kind;
    QString _message;
    QByteArray _what;
    std::chrono::milliseconds _timeout{0};
    std::optional<QString> _cancelReason;
    std::optional<Response> _response;
    Request _request;
};

} // namespace ravo::http
