// One copy of the real RavoVPN program per user: a second launch brings the first one's window
// forward and ends with status 0 before it starts anything of App (the first keeps its
// connection, its local client and its settings file as they were); two launches at the same
// moment leave exactly one; a copy killed with SIGKILL leaves a lock that does not block the
// next start. Each test's apps share the test's runtime folder (PrivateHome), as one user's do.
#include "app_on_standins.h"
#include "processes.h"
#include "screen.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <csignal>

using namespace ravo;
using ravo::e2e::RunningApp;
using ravo::e2e::Screen;
using ravo::test::processRunning;

namespace {

// A second launch is a start of Qt and a message over a local socket: well under a second
// here; the bound leaves room for a loaded machine.
constexpr int kHandOverLimit = 3'000;
constexpr int kAnswerTimeout = 20'000;
constexpr int kExitLimit = 10'000;

struct Snapshot
{
    QByteArray content;
    QDateTime modified;
    bool operator==(const Snapshot &) const = default;
};

Snapshot snapshot(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return {file.readAll(), QFileInfo(path).lastModified()};
}

class OneCopy : public e2e::AppOnStandins
{
protected:
    QString settingsFile() const { return world->root.filePath(QStringLiteral("config/Ravo/RavoVPN/preferences.json")); }
    QString lockFile() const { return world->root.filePath(QStringLiteral("runtime/RavoVPN.lock")); }

    // A launch of the plain program (no driver) that must hand over: ended, status 0, quickly.
    void expectHandOver(qint64 *tookMs = nullptr)
    {
        RunningApp second;
        QElapsedTimer took;
        took.start();
        second.start(RunningApp::Drive::none);
        leftovers << second.pid();
        ASSERT_TRUE(second.waitForExit(kHandOverLimit)) << "the second launch still runs after " << kHandOverLimit << " ms";
        if (tookMs)
            *tookMs = took.elapsed();
        EXPECT_TRUE(second.exitedNormally());
        EXPECT_EQ(second.exitCode(), 0);
    }
};

TEST_F(OneCopy, ASecondLaunchBringsTheFirstForwardAndEndsWithoutTouchingItsTunnelOrSettings)
{
    RunningApp first;
    connectApp(first);
    if (HasFatalFailure())
        return;
    // Hidden, as after a close on a desktop with a tray: the second launch is the way back.
    ASSERT_TRUE(first.ask(QStringLiteral("hide"), QStringLiteral("hidden"), kAnswerTimeout)) << first.failure().toStdString();
    ASSERT_EQ(first.ask(QStringLiteral("window"), QStringLiteral("window"), kAnswerTimeout), "0");
    // Writes the app does on its own (a plan refresh, ...) are done before the snapshot.
    QTest::qWait(500);
    const Snapshot settingsBefore = snapshot(settingsFile());
    const Snapshot recordBefore = snapshot(world->recordFile());
    ASSERT_FALSE(settingsBefore.content.isEmpty());
    const QHash<QString, QString> proxyBefore = systemProxy();

    qint64 tookMs = 0;
    expectHandOver(&tookMs);
    if (HasFatalFailure())
        return;
    std::printf("[ e2e ] second launch handed over and ended: %lld ms\n", static_cast<long long>(tookMs));

    EXPECT_TRUE(Screen::waitUntil([&] { return first.ask(QStringLiteral("window"), QStringLiteral("window"), kAnswerTimeout) == u"1"; },
                                  kAnswerTimeout))
        << "the first copy's window did not come forward";
    ASSERT_TRUE(processRunning(first.pid())) << "the first copy ended";
    EXPECT_EQ(first.ask(QStringLiteral("state"), QStringLiteral("state"), kAnswerTimeout), "已連線");
    EXPECT_EQ(first.child(QStringLiteral("rv-ss-local")), client) << "the local client changed";
    EXPECT_TRUE(processRunning(client));
    EXPECT_EQ(systemProxy(), proxyBefore);
    EXPECT_TRUE(snapshot(settingsFile()) == settingsBefore) << "the settings file was rewritten";
    EXPECT_TRUE(snapshot(world->recordFile()) == recordBefore) << "the connection's record was rewritten";

    // Every later launch hands over the same way.
    expectHandOver();
    EXPECT_TRUE(processRunning(first.pid()));
}

TEST_F(OneCopy, TwoLaunchesAtTheSameMomentLeaveExactlyOne)
{
    RunningApp a;
    RunningApp b;
    a.start(RunningApp::Drive::none);
    b.start(RunningApp::Drive::none);
    leftovers << a.pid() << b.pid();
    // One of them hands over to the other and ends with status 0; the other stays.
    ASSERT_TRUE(Screen::waitUntil([&] { return !processRunning(a.pid()) || !processRunning(b.pid()); }, kHandOverLimit))
        << "both copies run";
    RunningApp &ended = processRunning(a.pid()) ? b : a;
    RunningApp &stays = processRunning(a.pid()) ? a : b;
    ASSERT_TRUE(ended.waitForExit(kExitLimit));
    EXPECT_TRUE(ended.exitedNormally());
    EXPECT_EQ(ended.exitCode(), 0);
    QTest::qWait(1000);
    ASSERT_TRUE(processRunning(stays.pid())) << "no copy stayed";

    // The one that stays answers later launches, and its lock goes with it.
    expectHandOver();
    ASSERT_EQ(::kill(pid_t(stays.pid()), SIGTERM), 0);
    ASSERT_TRUE(stays.waitForExit(kExitLimit));
    EXPECT_FALSE(QFile::exists(lockFile())) << "the lock outlived its copy";
}

TEST_F(OneCopy, ALockLeftByAKilledCopyDoesNotBlockTheNextStart)
{
    {
        RunningApp killed;
        killed.start(RunningApp::Drive::none);
        leftovers << killed.pid();
        ASSERT_TRUE(Screen::waitUntil([&] { return QFile::exists(lockFile()); }, kExitLimit)) << "no lock taken";
        ASSERT_EQ(::kill(pid_t(killed.pid()), SIGKILL), 0);
        ASSERT_TRUE(killed.waitForExit(kExitLimit));
    }
    ASSERT_TRUE(QFile::exists(lockFile())) << "SIGKILL leaves the lock file behind";

    // The next start sees that the lock's process is gone, takes the lock and opens the app.
    RunningApp next;
    next.start(RunningApp::Drive::home);
    leftovers << next.pid();
    ASSERT_TRUE(next.waitFor(QStringLiteral("home"), e2e::kConnectedTimeout)) << next.failure().toStdString();
    expectHandOver();
    ASSERT_EQ(::kill(pid_t(next.pid()), SIGTERM), 0);
    EXPECT_TRUE(next.waitForExit(kExitLimit));
}

} // namespace
