/*
 * Turns a termination signal into an ordered shutdown. The first signal arms a deadline timer and
 * starts a task that disconnects the VPN and then has the channel terminate the app. A further
 * signal, or the timer running out, makes the event loop exit with code 1.
 */
#include "services/signal_shutdown.h"

#include "platform/termination_signals.h"
#include "services/platform_channel_service.h"
#include "services/vpn_service.h"
#include "util/logger.h"
#include "util/spawn.h"

#include <QCoreApplication>
#include <QTimer>

namespace ravo {

namespace {

QCoro::Task<> disconnectAndTerminate(VpnService &vpn, PlatformChannelService &channel)
{
    // The host is told to terminate only once the disconnect has finished. If the disconnect
    // throws, terminate is skipped and the deadline ends the app.
    co_await vpn.disconnect();
    co_await channel.terminate();
}

} // namespace

SignalShutdown::SignalShutdown(VpnService &vpn, PlatformChannelService &channel, std::chrono::milliseconds deadline,
                               QObject *parent)
    : QObject(parent), m_vpn(vpn), m_channel(channel), m_deadline(deadline),
      m_signals(std::make_unique<TerminationSignals>())
{
    connect(m_signals.get(), &TerminationSignals::received, this, &SignalShutdown::onSignal);
}

SignalShutdown::~SignalShutdown() = default;

void SignalShutdown::onSignal(int signal)
{
    // The flag is never cleared, so every signal after the first takes this branch.
    if (m_shuttingDown) {
        qCWarning(lcApp) << "signal" << signal << "again: quitting now";
        QCoreApplication::exit(1);
        return;
    }
    m_shuttingDown = true;
    qCInfo(lcApp) << "signal" << signal << ": disconnecting and quitting";
    // Armed before the work starts, so the deadline, five seconds by default, covers the whole of
    // it. With this as context the timer does not fire after the object is destroyed.
    QTimer::singleShot(m_deadline, this, [] {
        qCWarning(lcApp) << "shutdown overran its deadline: quitting now";
        QCoreApplication::exit(1);
    });
    spawn(disconnectAndTerminate(m_vpn, m_channel), QStringLiteral("shutdown on signal"));
}

} // namespace ravo
