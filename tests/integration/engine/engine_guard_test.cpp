// What guards a connection against the app dying with it up: the watchdog the engine starts
// with each connection, the connection record, and the clean-up at the next start.
#include "engine_world.h"

#include "processes.h"
#include "proxy/crash_repair.h"
#include "proxy/watchdog.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <gtest/gtest.h>

#include <csignal>

using namespace ravo::proxy;
using namespace ravo::proxy::test;
using ravo::test::childProcesses;
using ravo::test::processRunning;

namespace {

// Upper limit in milliseconds that waitUntil gets for things that should follow almost at once,
// such as the watchdog exiting after its end of the pair has closed.
constexpr int kWithinASecond = 1000;

// Returns 0 both when there is no such child and when there are several, so a non-zero pid proves
// that exactly one child of this process has that name.
qint64 ourChild(const QString &name)
{
    const QList<qint64> children = childProcesses(QCoreApplication::applicationPid(), name);
    return children.size() == 1 ? children.first() : 0;
}

// The web and SOCKS readouts start with their "Enabled" line, while the automatic proxy readout
// ends with it, hence endsWith. One of the three being on is enough, so false means that all three
// are off. The secure web proxy is not looked at.
bool proxyOn(const ProxyReadout &readout)
{
    return readout.web.startsWith("Enabled: Yes") || readout.socks.startsWith("Enabled: Yes")
           || readout.autoProxy.endsWith("Enabled: Yes");
}

// A process to stand for the local client: sleeps until ended.
class Sleeper
{
public:
    // Waits for the start because processId() is 0 until the process runs, and the tests hand
    // pid() straight to the watchdog. The 60 seconds outlast the waits in the tests, so a sleeper
    // that ended early was ended by someone.
    Sleeper() { m_process.start("sleep", {"60"}); m_process.waitForStarted(); }
    ~Sleeper()
    {
        // Has no effect on a sleeper the watchdog already ended. For the others, waiting after the
        // kill reaps the process before QProcess is destroyed.
        m_process.kill();
        m_process.waitForFinished();
    }
    qint64 pid() const { return m_process.processId(); }
    // QProcess learns of an exit while events are processed, so this turns true only after the
    // event loop has run, not at the moment the process dies.
    bool ended() { return m_process.state() == QProcess::NotRunning; }

private:
    QProcess m_process;
};

class WatchdogTest : public ::testing::Test
{
protected:
    // A helper that only notes how it was run.
    QString recordingHelper(const QString &name = QStringLiteral("helper"))
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // "$*" joins the arguments with spaces, so a run with -m and off leaves the line "-m off".
        // The script appends, so a second run would add a second line and fail the comparisons
        // with exactly "-m off\n".
        file.write(QStringLiteral("#!/bin/bash\necho \"$*\" >> '%1'\n").arg(runs()).toUtf8());
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    QString runs() const { return dir.filePath("runs"); }
    QByteArray helperRuns() const
    {
        QFile file(runs());
        // A missing file reads as empty, which is how a helper that never ran shows up.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // googletest builds a new fixture for each test, so each starts with an empty directory and no
    // recorded runs.
    QTemporaryDir dir;
    const QString program = QStringLiteral(RAVO_WATCHDOG_PROGRAM);
};

class EngineGuardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so a missing ss-server shows
        // as this message and not as a row of failed connects.
        ASSERT_TRUE(world.startChain()) << "ss-server (shadowsocks-libev) must be installed and listen";
        service = world.primaryService();
        ASSERT_FALSE(service.isEmpty()) << "the route stand-in finds no interface for 1.1.1.1";
        profile = ssrProfile(world.chainProfile());
    }

    std::unique_ptr<HttpProxy> connected(ProxyMode mode = ProxyMode::all)
    {
        auto engine = world.makeEngine();
        // ASSERT_TRUE cannot be used in a function that returns a value. A failed connect is
        // therefore only recorded and the engine is still returned, so callers check the state or
        // the system proxy themselves before relying on it.
        EXPECT_TRUE(wait(engine->prepare()));
        EXPECT_TRUE(wait(engine->connect(profile, mode)));
        return engine;
    }

    // The engines are locals of the test bodies, so they are destroyed before this world whose
    // helper, tools and record path they use.
    EngineWorld world;
    QString service;
    QString profile;
};

} // namespace

TEST_F(WatchdogTest, TheAppGoingAwayRunsTheHelperOffAndEndsTheNamedClientOnly)
{
    Sleeper replaced, client, stranger;
    auto watchdog = Watchdog::start(program, recordingHelper());
    ASSERT_TRUE(watchdog);
    const qint64 pid = watchdog->pid();
    // Two clients are named one after the other, as when the engine restarts its client. The later
    // pid takes the place of the earlier one, which is why only the second sleeper may end.
    watchdog->watchClient(replaced.pid());
    watchdog->watchClient(client.pid());

    QElapsedTimer took;
    took.start();
    watchdog.reset(); // the app's end of the pair closes, as when it dies
    // Both effects are awaited together, so the test does not depend on whether the helper runs
    // before or after the client is ended.
    EXPECT_TRUE(wait(waitUntil([&] { return client.ended() && helperRuns() == "-m off\n"; }, kWithinASecond)))
        << "helper runs: " << helperRuns().constData();
    std::printf("[ watchdog ] pair closed to helper run and client ended: %lld ms\n", static_cast<long long>(took.elapsed()));
    EXPECT_TRUE(wait(waitUntil([&] { return !processRunning(pid); }, kWithinASecond))) << "the watchdog stayed";
    EXPECT_FALSE(replaced.ended()) << "a client the engine replaced is no longer its to end";
    EXPECT_FALSE(stranger.ended());
}

TEST_F(WatchdogTest, StoodDownItTouchesNothing)
{
    Sleeper client;
    auto watchdog = Watchdog::start(program, recordingHelper());
    ASSERT_TRUE(watchdog);
    const qint64 pid = watchdog->pid();
    watchdog->watchClient(client.pid());
    // The exit is awaited while the pair is still open, which shows that standing down ends the
    // watchdog by itself, not the closing that follows.
    watchdog->standDown();
    EXPECT_TRUE(wait(waitUntil([&] { return !processRunning(pid); }, kWithinASecond)));
    watchdog.reset();
    // A condition that is never true makes this a plain pause of 300 ms. It gives a helper run or
    // a kill that should not happen the time to show.
    wait(waitUntil([] { return false; }, 300));
    EXPECT_TRUE(helperRuns().isEmpty());
    EXPECT_FALSE(client.ended());
}

TEST_F(WatchdogTest, TheHelperPathIsRunAsItIsAndGarbledCommandsAreIgnored)
{
    // No shell ever sees the path: quotes, spaces and $(...) stay part of the file name.
    const QString helper = recordingHelper(QStringLiteral("it's a $(touch pwned) helper"));
    Sleeper client;
    // The program itself, spoken to as the engine would, with what a confused writer might
    // send first: none of it names a process to end, and "done please" is not "done".
    QProcess watchdog;
    watchdog.start(program, {"--helper", helper});
    ASSERT_TRUE(watchdog.waitForStarted());
    watchdog.write("client\nclient abc\nclient 1\nclient -5\nclient 99999999999\nkill 1\ndone please\n");
    // One line of 204 characters that ends in "done". Were an overlong line cut up and its tail
    // read as a command, the watchdog would stand down, and the helper run expected below would
    // not come.
    watchdog.write(QByteArray(200, 'x') + "done\n");
    watchdog.write("client " + QByteArray::number(client.pid()) + "\n");
    // End of input without a "done" line is what the watchdog sees when the app dies. The last
    // valid line before it names the sleeper, so that one must end.
    watchdog.closeWriteChannel();
    EXPECT_TRUE(watchdog.waitForFinished(2000));
    EXPECT_TRUE(wait(waitUntil([&] { return client.ended(); }, kWithinASecond)));
    EXPECT_EQ(helperRuns(), "-m off\n");
    // The substitution in the helper's name would create this file in the working directory of
    // whatever shell evaluated it, so both likely places are checked.
    EXPECT_FALSE(QFile::exists(QDir::current().filePath("pwned")));
    EXPECT_FALSE(QFile::exists(dir.filePath("pwned")));
}

TEST_F(WatchdogTest, ItRefusesAHelperThatIsNoAbsolutePath)
{
    // In order: no arguments, a relative path, one argument too many, and an unknown option. The
    // last two carry an absolute path, so it is the form of the command line that is refused
    // there.
    for (const QStringList &arguments : {QStringList{}, QStringList{"--helper", "proxy_conf_helper"},
                                         QStringList{"--helper", "/bin/true", "extra"}, QStringList{"-h", "/bin/true"}}) {
        QProcess watchdog;
        watchdog.start(program, arguments);
        ASSERT_TRUE(watchdog.waitForFinished(2000));
        EXPECT_EQ(watchdog.exitCode(), 2) << arguments.join(' ').toStdString();
    }
}

TEST_F(WatchdogTest, AWatchdogThatCannotStartIsNone)
{
    // A program that cannot be run gives an empty result, not an object without a process behind
    // it.
    EXPECT_FALSE(Watchdog::start(dir.filePath("missing"), recordingHelper()));
}

TEST_F(EngineGuardTest, AConnectionIsGuardedUntilItIsDown)
{
    for (ProxyMode mode : {ProxyMode::all, ProxyMode::smart}) {
        auto engine = connected(mode);
        ASSERT_EQ(engine->state(), ProxyState::connected);
        // ourChild counts only a single match, so the first round has to wait for its watchdog to
        // go before the second mode looks for its own.
        const qint64 watchdog = ourChild("rv-watchdog");
        EXPECT_NE(watchdog, 0) << "no watchdog runs";
        EXPECT_EQ(ConnectionRecord(world.recordPath()).read(),
                  (ConnectionPorts{engine->httpPort(), engine->pacPort(), engine->socksPort()}));

        ASSERT_TRUE(wait(engine->disconnect()));
        EXPECT_FALSE(QFile::exists(world.recordPath()));
        EXPECT_TRUE(wait(waitUntil([&] { return !processRunning(watchdog); }, kWithinASecond)));
    }
}

TEST_F(EngineGuardTest, AFailedConnectLeavesNoGuardBehind)
{
    world.useHelper("exit 3"); // 1033: the system proxy cannot be set
    auto engine = world.makeEngine();
    ASSERT_TRUE(wait(engine->prepare()));
    EXPECT_FALSE(wait(engine->connect(profile, ProxyMode::all)));
    EXPECT_EQ(world.messages.value(0), "連線斷開:1033");
    EXPECT_FALSE(QFile::exists(world.recordPath()));
    // The watchdog's exit may come after connect has reported its failure, so it is awaited
    // instead of checked once.
    EXPECT_TRUE(wait(waitUntil([&] { return ourChild("rv-watchdog") == 0; }, kWithinASecond)));
}

TEST_F(EngineGuardTest, AnEngineGoingAwayConnectedLeavesTheSystemProxyOffThroughItsWatchdog)
{
    auto engine = connected();
    ASSERT_TRUE(proxyOn(world.readout()));
    // No disconnect comes first, so the helper run that turns the proxy off is left to the
    // watchdog, which sees its pair close.
    engine.reset();
    EXPECT_TRUE(wait(waitUntil([&] { return !proxyOn(world.readout()); }, 2000)))
        << world.readout().web.toStdString();
}

TEST_F(EngineGuardTest, WithoutItsWatchdogACrashedConnectionIsCleanedUpAtTheNextStart)
{
    auto engine = connected();
    const int httpPort = engine->httpPort();
    // The record lands from the writer thread, possibly just after the connect completed.
    ASSERT_TRUE(wait(waitUntil([&] { return QFile::exists(world.recordPath()); }, 5000)));
    // The crash: the watchdog is gone first, then the engine without a disconnect. The tool
    // table ends the client; a stray one is started by hand, as a crash leaves it.
    const qint64 watchdog = ourChild("rv-watchdog");
    // Must be fatal: kill() with pid 0 signals the whole process group, which includes this test.
    ASSERT_NE(watchdog, 0);
    ::kill(pid_t(watchdog), SIGKILL);
    // The watchdog has to be gone before the engine is. Otherwise it would see the pair close and
    // turn the proxy off, and there would be nothing left to repair.
    ASSERT_TRUE(wait(waitUntil([&] { return !processRunning(watchdog); })));
    engine.reset();
    ASSERT_TRUE(proxyOn(world.readout()));
    ASSERT_TRUE(QFile::exists(world.recordPath()));
    const ProfileFields chain = world.chainProfile();
    QProcess stray;
    stray.start(world.resources + "/rv-ss-local",
                {"-s", chain.server, "-p", chain.port, "-k", QString::fromUtf8(chain.password), "-m", chain.method, "-b",
                 "127.0.0.1", "-l", QString::number(freePort())});
    ASSERT_TRUE(stray.waitForStarted());
    const qint64 strayPid = stray.processId();

    // A second engine in the same world finds the same record path and system proxy, as the app
    // does when started again.
    auto next = world.makeEngine();
    EXPECT_EQ(wait(next->repairAfterCrash()), CrashRepairOutcome::proxySwitchedOff);
    EXPECT_FALSE(proxyOn(world.readout()));
    EXPECT_TRUE(wait(waitUntil([&] { return !processRunning(strayPid); }, 2000))) << "the stray local client still runs";
    EXPECT_FALSE(QFile::exists(world.recordPath()));
    EXPECT_FALSE(listening(quint16(httpPort)));
    // Once cleaned up, the next start finds nothing.
    EXPECT_EQ(wait(world.makeEngine()->repairAfterCrash()), CrashRepairOutcome::nothingLeft);
}

TEST_F(EngineGuardTest, TheStartUpCleanUpTouchesTheRecordedPortsOrDeadLoopbackOnes)
{
    const ConnectionRecord record(world.recordPath());
    // The order is web, PAC, SOCKS. In the rows below, -r 12343 and -p 12345 therefore match the
    // record, as does a PAC URL at 12344, while 8080 and 1080 do not.
    const ConnectionPorts ports{12343, 12344, 12345};
    QTcpServer stillListening;
    const struct
    {
        const char *name;
        // "record" stands for a proper record of the ports above, written through
        // ConnectionRecord. Other content goes into the file byte for byte.
        QByteArray recordFile;            // empty: none
        QStringList systemProxy;          // the helper's arguments that set it
        // A failed ASSERT inside such a function leaves only the function, so the case still runs
        // on with the failure recorded.
        std::function<void()> arrange;
        // As the rows show, cleanedUp means a record was removed but the proxy left alone. With
        // nothingLeft there was no record and nothing was changed, and stillRunning leaves both in
        // place.
        CrashRepairOutcome outcome;
        bool proxyLeftOn;
        bool recordLeft;
    } cases[] = {
        // Without a record (lost, never written) the system is trusted: dead loopback ports go off.
        {"no record, nobody at the loopback ports", {}, {"-m", "global", "-p", "12345", "-r", "12343"}, {},
         CrashRepairOutcome::proxySwitchedOff, false, false},
        {"no record, something answers there", {}, {"-m", "global", "-p", "12345", "-r", "12343"},
         [&] { ASSERT_TRUE(stillListening.listen(QHostAddress::LocalHost, 12343)); }, CrashRepairOutcome::nothingLeft,
         true, false},
        {"no record, smart at a dead PAC port", {}, {"-m", "auto", "-u", "http://127.0.0.1:12344/gfwlist.pac"}, {},
         CrashRepairOutcome::proxySwitchedOff, false, false},
        {"no record, the system proxy off", {}, {"-m", "off"}, {}, CrashRepairOutcome::nothingLeft, false, false},
        {"global at the recorded ports", "record", {"-m", "global", "-p", "12345", "-r", "12343"}, {},
         CrashRepairOutcome::proxySwitchedOff, false, false},
        {"smart at the recorded PAC port", "record", {"-m", "auto", "-u", "http://127.0.0.1:12344/gfwlist.pac"}, {},
         CrashRepairOutcome::proxySwitchedOff, false, false},
        {"the user's own proxy since", "record", {"-m", "global", "-p", "1080", "-r", "8080"}, {},
         CrashRepairOutcome::cleanedUp, true, false},
        {"another run holds the ports", "record", {"-m", "global", "-p", "12345", "-r", "12343"},
         [&] { ASSERT_TRUE(stillListening.listen(QHostAddress::LocalHost, 12343)); },
         CrashRepairOutcome::stillRunning, true, true},
        {"an unreadable record", "{\"http\": \"x\"}", {"-m", "global", "-p", "12345", "-r", "12343"}, {},
         CrashRepairOutcome::proxySwitchedOff, false, false},
        {"an unreadable record, something answers there", "{\"http\": \"x\"}",
         {"-m", "global", "-p", "12345", "-r", "12343"},
         [&] { ASSERT_TRUE(stillListening.listen(QHostAddress::LocalHost, 12343)); }, CrashRepairOutcome::cleanedUp,
         true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The stillRunning case leaves its record behind, which would otherwise leak into the next
        // row.
        record.remove();
        if (c.recordFile == "record") {
            // result() blocks until the write has reported back, so the clean-up cannot start
            // before the record is there.
            ASSERT_TRUE(record.write(ports).result());
        } else if (!c.recordFile.isEmpty()) {
            QFile file(world.recordPath());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.recordFile);
        }
        ASSERT_EQ(wait(run(world.helperPath, c.systemProxy)).exitCode, 0);
        if (c.arrange)
            c.arrange();

        EXPECT_EQ(wait(world.makeEngine()->repairAfterCrash()), c.outcome);
        EXPECT_EQ(proxyOn(world.readout()), c.proxyLeftOn);
        EXPECT_EQ(record.exists(), c.recordLeft);
        // Frees port 12343, so that later rows find it dead or can listen there again.
        stillListening.close();
    }
}
