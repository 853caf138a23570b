#pragma once
// The one error type for failures the service reports, or that derive from an HTTP
// status. It lives with the records because their readers reject malformed replies with
// it; the RPC client above throws it for everything else.
#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>

namespace ravo {

class JrpcError : public std::exception {
public:
    // Code used when a reply does not follow the shape of its method: the service is at
    // fault, as with an HTTP 500, and the screens show their usual service-error text.
    static constexpr qint64 kMalformedReply = -500;

    explicit JrpcError(qint64 code, std::optional<QString> message = std::nullopt)
        : m_code(code), m_message(std::move(message)), m_what(toString().toUtf8())
    {
    }

    qint64 code() const { return m_code; }
    const std::optional<QString> &message() const { return m_message; }

    // "JrpcError [code]" or "JrpcError [code]: message".
    QString toString() const
    {
        QString text = QStringLiteral("JrpcError [%1]").arg(m_code);
        if (m_message)
            text += QStringLiteral(": ") + *m_message;
        return text;
    }

    const char *what() const noexcept override { return m_what.constData(); }

private:
    qint64 m_code;
    std::optional<QString> m_message;
    QByteArray m_what;
};

} // namespace ravo
