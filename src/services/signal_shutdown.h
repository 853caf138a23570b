#pragma once
// What the app does on a termination signal (logout, a service manager, Ctrl-C in a terminal):
// disconnect, so the system proxy is off and the local client ends, then quit without asking.
// A second signal, or a shutdown that overruns its deadline, ends the app at once; a
// connection still up then is taken down by the engine's watchdog.
#include <QObject>

#include <chrono>
#include <memory>

namespace ravo {

class PlatformChannelService;
class TerminationSignals;
class VpnService;

class SignalShutdown : public QObject
{
    Q_OBJECT
public:
    SignalShutdown(VpnService &vpn, PlatformChannelService &channel,
                   std::chrono::milliseconds deadline = std::chrono::seconds(5), QObject *parent = nullptr);
    ~SignalShutdown() override;

private:
    void onSignal(int signal);

    VpnService &m_vpn;
    PlatformChannelService &m_channel;
    std::chrono::milliseconds m_deadline;
    std::unique_ptr<TerminationSignals> m_signals;
    bool m_shuttingDown = false;
};

} // namespace ravo
