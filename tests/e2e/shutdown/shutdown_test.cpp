// The real RavoVPN program, connected through the real engine on the stand-ins against the
// service emulator, ended the ways a user's machine ends it: a termination signal (logout, a
// service manager, Ctrl-C) disconnects before it exits; kill -9 leaves the watchdog to switch
// the system proxy off and end the local client; with the watchdog gone too, the next start
// cleans up before the home frame shows.
#include "app_on_standins.h"
#include "processes.h"
#include "screen.h"

#include <QElapsedTimer>
#include <QFile>

#include <csignal>
#include <cstring>

using namespace ravo;
using ravo::e2e::kHomeTimeout;
using ravo::e2e::RunningApp;
using ravo::e2e::Screen;
using ravo::test::processRunning;

namespace {

// "Within a few seconds" for a signal; within a second for the watchdog.
constexpr int kSignalExitLimit = 5'000;
constexpr int kWatchdogLimit = 1'000;

class Shutdown : public e2e::AppOnStandins
{
};

TEST_F(Shutdown, ATerminationSignalDisconnectsAndEndsTheAppWithoutADialog)
{
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        RunningApp app;
        connectApp(app);
        if (HasFatalFailure())
            return;

        QElapsedTimer took;
        took.start();
        ASSERT_EQ(::kill(pid_t(app.pid()), signal), 0);
        ASSERT_TRUE(app.waitForExit(kSignalExitLimit)) << "still running after " << kSignalExitLimit << " ms";
        const qint64 exitMs = took.elapsed();
        // Ended by its own quit, not by the signal: the app disconnected (the record of the
        // connection goes with a clean disconnect only), and the watchdog was told to stand down.
        EXPECT_TRUE(app.exitedNormally());
        EXPECT_EQ(app.exitCode(), 0);
        EXPECT_TRUE(proxyOff(systemProxy()));
        EXPECT_FALSE(QFile::exists(world->recordFile())) << "no clean disconnect";
        EXPECT_TRUE(Screen::waitUntil([&] { return !processRunning(client) && !processRunning(watchdog); }, 2000))
            << "a child outlived the app";
        std::printf("[ e2e ] %s to exit: %lld ms\n", strsignal(signal), static_cast<long long>(exitMs));
    }
}

TEST_F(Shutdown, AfterKillNineTheWatchdogSwitchesTheProxyOffAndEndsTheClientWithinASecond)
{
    RunningApp app;
    connectApp(app);
    if (HasFatalFailure())
        return;

    QElapsedTimer took;
    took.start();
    ASSERT_EQ(::kill(pid_t(app.pid()), SIGKILL), 0);
    const bool repaired = Screen::waitUntil(
        [&] { return proxyOff(systemProxy()) && !processRunning(client); }, kWatchdogLimit);
    const qint64 repairMs = took.elapsed();
    EXPECT_TRUE(repaired) << "system proxy " << (proxyOff(systemProxy()) ? "off" : "still on") << ", local client "
                          << (processRunning(client) ? "still running" : "gone");
    EXPECT_TRUE(Screen::waitUntil([&] { return !processRunning(watchdog); }, 2000)) << "the watchdog stayed";
    std::printf("[ e2e ] kill -9 to system proxy off and client gone: %lld ms\n", static_cast<long long>(repairMs));
}

TEST_F(Shutdown, WithTheWatchdogKilledTooTheNextStartSwitchesTheProxyOffBeforeTheHomeFrame)
{
    {
        RunningApp app;
        connectApp(app);
        if (HasFatalFailure())
            return;
        ASSERT_EQ(::kill(pid_t(watchdog), SIGKILL), 0);
        ASSERT_TRUE(Screen::waitUntil([&] { return !processRunning(watchdog); }, 2000));
        ASSERT_EQ(::kill(pid_t(app.pid()), SIGKILL), 0);
        ASSERT_TRUE(app.waitForExit(5000));
    }
    // What a crash with nobody to repair it leaves: every browser sent to dead loopback
    // ports, and a local client that runs on until its next write into the dead app's pipe
    // (the engine suite's crash case keeps one alive to see it ended).
    ASSERT_FALSE(proxyOff(systemProxy()));

    RunningApp next;
    next.start(RunningApp::Drive::home);
    leftovers << next.pid();
    const std::optional<QString> atHome = next.waitFor(QStringLiteral("home"), kHomeTimeout);
    ASSERT_TRUE(atHome) << next.failure().toStdString();
    const auto proxyAtHome = e2e::keyValues(*atHome);
    EXPECT_TRUE(proxyOff(proxyAtHome)) << "at the home frame: " << atHome->toStdString();
    EXPECT_FALSE(processRunning(client)) << "the stray local client still runs";
    EXPECT_FALSE(QFile::exists(world->recordFile()));

    ::kill(pid_t(next.pid()), SIGTERM);
    EXPECT_TRUE(next.waitForExit(kSignalExitLimit));
}

} // namespace
