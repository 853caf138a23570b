#include "host_controller.h"

#include "platform/method_channel.h"
#include "util/spawn.h"

#include <QTimer>

namespace ravo {

HostController::HostController(ChannelMessenger &messenger, QString resourcePath, HostWindowOps &ops, QObject *parent)
    : QObject(parent),
      m_channel(std::make_unique<MethodChannel>(messenger, platformChannelName(), ChannelMessenger::Side::Host)),
      m_resourcePath(std::move(resourcePath)), m_ops(ops)
{
    m_channel->setMethodCallHandler([this](QString method, QVariant) -> QCoro::Task<MethodResult> {
        co_return handleCall(method);
    });
}

// Defined here because the header only declares MethodChannel, and the unique_ptr needs the full
// type to delete it.
HostController::~HostController() = default;

MethodResult HostController::handleCall(const QString &method)
{
    if (method == u"resourcePath") {
        if (m_resourcePath.isEmpty())
            return MethodResult::error(QStringLiteral("NO_RESOURCES"), QStringLiteral("no resource folder"));
        return MethodResult::success(m_resourcePath);
    }
    if (method == u"terminate") {
        // The flag is set first, so the queued shouldTerminate() returns true instead of asking
        // App again. The delay lets this call return its reply before the application ends. A
        // "noterminate" handled in between clears the flag, and App is then asked once more.
        m_termApp = true;
        // Ask for termination again on the next turn; it is granted now.
        QTimer::singleShot(0, this, [this] {
            if (shouldTerminate())
                m_ops.terminateApplication();
        });
        return MethodResult::success();
    }
    if (method == u"noterminate") {
        m_termApp = false;
        m_closeApp = false;
        return MethodResult::success();
    }
    if (method == u"closeapp") {
        m_closeApp = true;
        return MethodResult::success();
    }
    return MethodResult::notImplemented();
}

bool HostController::shouldTerminate()
{
    if (m_termApp)
        return true;
    // The channel is a parameter, not a capture: a coroutine keeps its parameters, while captures
    // would vanish with this local closure as soon as the function returns.
    auto ask = [](MethodChannel &channel) -> QCoro::Task<> { co_await channel.invokeMethod(QStringLiteral("onClose")); };
    spawn(ask(*m_channel), QStringLiteral("onClose"));
    return false;
}

HostController::CloseOutcome HostController::windowCloseRequested(bool wayBack)
{
    if (m_closeApp)
        return CloseOutcome::close;
    if (wayBack)
        return CloseOutcome::hide;
    // Nothing would bring a hidden window back (no tray icon, no Dock), so nothing could quit
    // the app either: the close button asks to quit, as the application menu does. App answers
    // through the handshake: the quit question while connected, else terminate.
    if (shouldTerminate())
        m_ops.terminateApplication();
    return CloseOutcome::keep;
}

bool HostController::handleReopen(bool hasVisibleWindows)
{
    if (!hasVisibleWindows)
        m_ops.bringToFront();
    return true;
}

} // namespace ravo
