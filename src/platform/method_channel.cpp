/*
 * Routes each call to the handler that the opposite side registered under the same channel name.
 * Both sides share one table, so the side is part of the key.
 */
#include "platform/method_channel.h"

#include <QCoroTimer>
#include <QTimer>

namespace ravo {

namespace {
QString handlerKey(ChannelMessenger::Side side, const QString &channel)
{
    return (side == ChannelMessenger::Side::Host ? QStringLiteral("host:") : QStringLiteral("app:")) + channel;
}
} // namespace

QString platformChannelName()
{
    return QStringLiteral(RAVO_APP_ID ".channels/platform");
}

void ChannelMessenger::setHandler(Side side, const QString &channel, MethodHandler handler)
{
    m_handlers.insert(handlerKey(side, channel), std::move(handler));
}

QCoro::Task<MethodResult> ChannelMessenger::send(Side from, QString channel, QString method, QVariant arguments)
{
    const Side to = from == Side::Host ? Side::App : Side::Host;
    // Asynchronous in both directions: the receiver runs on a later event-loop turn.
    QTimer turn;
    turn.setSingleShot(true);
    turn.start(0);
    co_await turn;
    // Looked up after the wait, so a handler set or replaced meanwhile is the one used. The local
    // copy keeps its captures alive while the handler's own coroutine is suspended.
    const MethodHandler handler = m_handlers.value(handlerKey(to, channel));
    if (!handler)
        throw MissingHandlerError(("no handler on channel " + channel).toStdString());
    co_return co_await handler(std::move(method), std::move(arguments));
}

} // namespace ravo
