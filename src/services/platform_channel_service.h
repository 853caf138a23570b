#pragma once
// App's side of the platform channel: asks the host for its resource folder and runs
// the termination handshake.
#include "core/registry.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace ravo {

class MethodChannel;
class ChannelMessenger;
struct MethodResult;

class PlatformChannelService : public QObject, public RegistryHooks
{
    Q_OBJECT
public:
    using CloseHandler = std::function<QCoro::Task<>()>;
    // Runs before the host is told to terminate (the tray icon goes first).
    using BeforeTerminate = std::function<QCoro::Task<>()>;
    // Asks the tray to hide the window when minimising hides to the tray.
    using MinimizeHandler = std::function<void()>;

    explicit PlatformChannelService(ChannelMessenger &messenger, QObject *parent = nullptr);
    ~PlatformChannelService() override;

    void onInit() override;

    void setCloseHandler(CloseHandler handler) { m_closeHandler = std::move(handler); }
    void setBeforeTerminate(BeforeTerminate hook) { m_beforeTerminate = std::move(hook); }
    void setMinimizeHandler(MinimizeHandler handler) { m_minimizeHandler = std::move(handler); }

    // The host's resource folder, or absent when the host replies with an error.
    QCoro::Task<std::optional<QString>> resourcePath();
    QCoro::Task<> terminate();
    QCoro::Task<> noterminate();
    QCoro::Task<> closeapp();

private:
    QCoro::Task<MethodResult> handleCall(QString method);
    QCoro::Task<> notify(QString method);

    std::unique_ptr<MethodChannel> m_channel;
    CloseHandler m_closeHandler;
    BeforeTerminate m_beforeTerminate;
    MinimizeHandler m_minimizeHandler;
};

} // namespace ravo
