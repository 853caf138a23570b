/*
 * Carries the close, minimise and terminate exchange between the app and its host over one method
 * channel. Calls from the host arrive through the handler that onInit registers and go on to the
 * handlers other components have set. Calls to the host are sent by method name through notify,
 * which ignores the reply; the resource path is asked for directly, because there the reply is the
 * result.
 */
#include "services/platform_channel_service.h"

#include "platform/method_channel.h"

namespace ravo {

PlatformChannelService::PlatformChannelService(ChannelMessenger &messenger, QObject *parent)
    : QObject(parent),
      m_channel(std::make_unique<MethodChannel>(messenger, platformChannelName(), ChannelMessenger::Side::App))
{
}

// Defined here, where MethodChannel is a complete type: unique_ptr needs that to delete it, and
// the header only declares the class.
PlatformChannelService::~PlatformChannelService() = default;

void PlatformChannelService::onInit()
{
    m_channel->setMethodCallHandler([this](QString method, QVariant) { return handleCall(std::move(method)); });
}

QCoro::Task<MethodResult> PlatformChannelService::handleCall(QString method)
{
    if (method == u"onClose") {
        // The success reply waits for the whole close handler, or for terminate when none is set.
        if (m_closeHandler)
            co_await m_closeHandler();
        else
            co_await terminate();
        co_return MethodResult::success();
    }
    if (method == u"onMinimize") {
        // Without a handler nothing is minimised, yet the host still gets success, not
        // notImplemented.
        if (m_minimizeHandler)
            m_minimizeHandler();
        co_return MethodResult::success();
    }
    co_return MethodResult::notImplemented();
}

QCoro::Task<std::optional<QString>> PlatformChannelService::resourcePath()
{
    std::optional<MethodResult> reply;
    try {
        reply = co_await m_channel->invokeMethod(QStringLiteral("resourcePath"));
    } catch (const MissingHandlerError &) {
        // No host at all (the app run by a test harness): there is no resource folder to tell.
        co_return std::nullopt;
    }
    if (reply->kind != MethodResult::Kind::Success)
        co_return std::nullopt;
    co_return reply->value.toString();
}

QCoro::Task<> PlatformChannelService::notify(QString method)
{
    // A platform error is of no consequence here; a missing handler still propagates.
    co_await m_channel->invokeMethod(std::move(method));
}

QCoro::Task<> PlatformChannelService::terminate()
{
    // The host hears nothing until the hook has finished.
    if (m_beforeTerminate)
        co_await m_beforeTerminate();
    co_await notify(QStringLiteral("terminate"));
}

QCoro::Task<> PlatformChannelService::noterminate()
{
    co_await notify(QStringLiteral("noterminate"));
}

QCoro::Task<> PlatformChannelService::closeapp()
{
    co_await notify(QStringLiteral("closeapp"));
}

} // namespace ravo
