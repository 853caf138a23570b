// The real RavoVPN program, connected through the real engine on the stand-ins against the
// service emulator, ended the ways a user's machine ends it: a termination signal (logout, a
// service manager, Ctrl-C) disconnects before it exits; kill -9 leaves the watchdog to switch
// the system proxy off and end the local client; with the watchdog gone too, the next start
// cleans up before the home frame shows.
#include "private_home.h"
#include "processes.h"
#include "running_app.h"
#include "screen.h"

#include "platform/qt_facilities.h"
#include "service_process.h"
#include "services/setting_service.h"
#include "standin_resources.h"
#include "wait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>

using namespace ravo;
using ravo::e2e::RunningApp;
using ravo::e2e::Screen;
using ravo::test::processRunning;

namespace {

// A first launch registers the device through the guide before it connects.
constexpr int kConnectedTimeout = 120'000;
constexpr int kHomeTimeout = 30'000;
// "Within a few seconds" for a signal; within a second for the watchdog.
constexpr int kSignalExitLimit = 5'000;
constexpr int kWatchdogLimit = 1'000;

const QStringList kProxyKinds{"web", "secureweb", "socks", "auto"};

// One private home, emulator and stand-in system proxy for the suite: the first launch
// registers this device, the later ones go straight home.
struct World
{
    World()
    {
        if (!root.isValid() || !service.start({QStringLiteral("--quiet")}))
            return;
        // The app finds the emulator the way the demo script points it there: in its settings.
        auto settings = test::wait(SettingService::init(QtStandardFolders().preferencesFile()));
        test::wait(settings->setString(QStringLiteral("apis"), service.baseUrl()));
        test::wait(settings->setString(QStringLiteral("secure_url"), service.secureUrl()));
        ready = true;
    }

    QString recordFile() const
    {
        return root.filePath(QStringLiteral("data/Ravo/RavoVPN/connection.json"));
    }

    QTemporaryDir root;
    e2e::PrivateHome home{root.path()};
    test::StandinResources standins{root.path()};
    ravo::testing::ServiceProcess service;
    bool ready = false;
};

class Shutdown : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { world = new World; }
    static void TearDownTestSuite()
    {
        delete world;
        world = nullptr;
    }

    void SetUp() override { ASSERT_TRUE(world->ready) << world->service.error().toStdString(); }

    void TearDown() override
    {
        // Whatever a failed case left running goes, and the system proxy is off for the next.
        for (qint64 pid : leftovers) {
            if (processRunning(pid))
                ::kill(pid_t(pid), SIGKILL);
        }
        QProcess::execute(QDir(world->root.path()).filePath(QStringLiteral("data/Ravo/proxy_conf_helper")),
                          {"-m", "off"});
    }

    // Started, connected, its local client and watchdog found.
    void connectApp(RunningApp &app)
    {
        app.start(RunningApp::Drive::connect);
        ASSERT_TRUE(app.waitFor(QStringLiteral("connected"), kConnectedTimeout)) << app.failure().toStdString();
        client = app.child(QStringLiteral("rv-ss-local"));
        watchdog = app.child(QStringLiteral("rv-watchdog"));
        leftovers << app.pid() << client << watchdog;
        ASSERT_NE(client, 0) << "no local client runs";
        ASSERT_NE(watchdog, 0) << "no watchdog runs";
        ASSERT_EQ(systemProxy().value("web_enabled"), "1");
        ASSERT_TRUE(QFile::exists(world->recordFile()));
    }

    static QHash<QString, QString> systemProxy() { return world->standins.systemProxy(); }
    static bool proxyOff(const QHash<QString, QString> &proxy)
    {
        return std::all_of(kProxyKinds.begin(), kProxyKinds.end(),
                           [&](const QString &kind) { return proxy.value(kind + "_enabled") == u"0"; });
    }

    static World *world;
    qint64 client = 0;
    qint64 watchdog = 0;
    QList<qint64> leftovers;
};

World *Shutdown::world = nullptr;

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
