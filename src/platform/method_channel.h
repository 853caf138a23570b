#pragma once
// Named method channels between the host and App. Calls are delivered on a later turn of
// the event loop, never as direct calls; a reply is a value, an error or "not implemented".
#include "util/app_api.h"
#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QVariant>

#include <functional>
#include <stdexcept>

namespace ravo {

struct MethodResult
{
    enum class Kind { Success, Error, NotImplemented };
    Kind kind = Kind::Success;
    QVariant value;
    QString errorCode;
    QString errorMessage;

    static MethodResult success(QVariant value = {}) { return {Kind::Success, std::move(value), {}, {}}; }
    static MethodResult error(QString code, QString message = {})
    {
        return {Kind::Error, {}, std::move(code), std::move(message)};
    }
    static MethodResult notImplemented() { return {Kind::NotImplemented, {}, {}, {}}; }
};

// Nobody listens on the other end of the channel.
class RAVO_APP_API MissingHandlerError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

using MethodHandler = std::function<QCoro::Task<MethodResult>(QString method, QVariant arguments)>;

// Carries the calls of every channel between the two sides.
class RAVO_APP_API ChannelMessenger : public QObject
{
    Q_OBJECT
public:
    enum class Side { Host, App };
    using QObject::QObject;

    void setHandler(Side side, const QString &channel, MethodHandler handler);
    // Delivers to the handler on the other side. Throws MissingHandlerError when none.
    QCoro::Task<MethodResult> send(Side from, QString channel, QString method, QVariant arguments);

private:
    QHash<QString, MethodHandler> m_handlers; // key: side + channel
};

class RAVO_APP_API MethodChannel
{
public:
    MethodChannel(ChannelMessenger &messenger, QString name, ChannelMessenger::Side side)
        : m_messenger(messenger), m_name(std::move(name)), m_side(side)
    {
    }

    QString name() const { return m_name; }
    void setMethodCallHandler(MethodHandler handler) { m_messenger.setHandler(m_side, m_name, std::move(handler)); }
    QCoro::Task<MethodResult> invokeMethod(QString method, QVariant arguments = {})
    {
        return m_messenger.send(m_side, m_name, std::move(method), std::move(arguments));
    }

private:
    ChannelMessenger &m_messenger;
    QString m_name;
    ChannelMessenger::Side m_side;
};

// The platform channel's name: the application identifier + ".channels/platform".
RAVO_APP_API QString platformChannelName();

} // namespace ravo
