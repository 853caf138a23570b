// What the engine does while connected: the periodic check repairs a system proxy that another
// program changed, a crashing local client is restarted within its budget, and a profile's
// validity ends the connection. Also how a profile's fields reach the local client.
#include "engine_world.h"

#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>

using namespace ravo::proxy;
using namespace ravo::proxy::test;
using namespace std::chrono_literals;

namespace {

// Each test sets the status interval and the restart budget to suit what it watches: short
// intervals bring the periodic check on quickly, and 60 seconds keeps it out of the way, so that a
// crash or an exit is seen without a tick in between.
class EngineWatchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(world.startChain()) << "ss-server (shadowsocks-libev) must be installed and listen";
        // The tests that tamper with the system proxy pass this name to networksetup, which
        // changes settings per network service.
        service = world.primaryService();
        ASSERT_FALSE(service.isEmpty()) << "the route stand-in finds no interface for 1.1.1.1";
        profile = ssrProfile(world.chainProfile());
    }

    // Options other than these two keep their defaults.
    static HttpProxyOptions every(std::chrono::milliseconds interval, int budget = 10)
    {
        HttpProxyOptions options;
        options.statusInterval = interval;
        options.restartBudget = budget;
        return options;
    }

    // A client that runs until the test says so, and from then on exits with status 1 after
    // the given seconds (restarted copies too).
    void useCrashingClient(double seconds)
    {
        // The marker file stays once it is made, so a restarted copy skips the loop and exits
        // after the given seconds, without a new signal from the test.
        world.useListeningClient(QStringLiteral("while not os.path.exists('%1'): time.sleep(0.05)\n"
                                                "time.sleep(%2)\nsys.exit(1)")
                                     .arg(world.file("crash"))
                                     .arg(seconds));
    }
    // Opening for writing creates the file, and the temporary QFile closes it at once. Only its
    // existence counts, not its content.
    void startCrashing() { QFile(world.file("crash")).open(QIODevice::WriteOnly); }

    EngineWorld world;
    QString service;
    QString profile;
};

} // namespace

TEST_F(EngineWatchTest, TheStatusTickPutsAChangedSystemProxyBack)
{
    const struct
    {
        const char *name;
        ProxyMode mode;
        // The empty second argument is a place for the network service, which is known only at run
        // time and filled in by the loop.
        QStringList tamper;
        std::function<QString(const ProxyReadout &)> setting;
    } cases[] = {
        {"web proxy port, global", ProxyMode::all, {"-setwebproxy", "", "127.0.0.1", "9999"},
         [](const ProxyReadout &r) { return r.web; }},
        {"secure web proxy host, global", ProxyMode::all, {"-setsecurewebproxy", "", "10.1.2.3", "12343"},
         [](const ProxyReadout &r) { return r.secureWeb; }},
        {"PAC URL, smart", ProxyMode::smart, {"-setautoproxyurl", "", "http://127.0.0.1:1/other.pac"},
         [](const ProxyReadout &r) { return r.autoProxy; }},
    };
    LogCapture log;
    // Copied, not referenced, because the cases are const and the loop writes the service into
    // tamper.
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        auto engine = world.makeEngine(every(1s));
        ASSERT_TRUE(wait(engine->prepare()));
        ASSERT_TRUE(wait(engine->connect(profile, c.mode)));
        // Taken before the tampering, so the repair is measured against what the engine itself had
        // set.
        const QString asSet = c.setting(world.readout());
        // Drops lines from connecting and from earlier cases, so the message awaited below can
        // only come from this change.
        log.clear();

        c.tamper[1] = service;
        world.runTool("networksetup", c.tamper);
        EXPECT_TRUE(wait(waitUntil([&] { return log.contains("system proxy changed; setting it again"); }, 15'000)));
        EXPECT_TRUE(wait(waitUntil([&] { return c.setting(world.readout()) == asSet; }, 15'000)))
            << c.setting(world.readout()).toStdString();
        EXPECT_EQ(engine->state(), ProxyState::connected);
        EXPECT_TRUE(world.messages.isEmpty()) << "the repair is silent";
        wait(engine->disconnect());
    }
}

TEST_F(EngineWatchTest, AFailedRepairIsTriedAgainAtTheNextTick)
{
    auto engine = world.makeEngine(every(500ms));
    ASSERT_TRUE(wait(engine->prepare()));
    ASSERT_TRUE(wait(engine->connect(profile, ProxyMode::all)));
    const QString asSet = world.readout().web;

    // The helper goes away before the setting is changed. The other way round, a tick in between
    // could repair the proxy and no dialog would come.
    QFile::rename(world.helperPath, world.helperPath + ".away");
    world.runTool("networksetup", {"-setwebproxy", service, "127.0.0.1", "9999"});
    // One dialog would only show that the first repair failed. The second shows that a later tick
    // tried again.
    wait(waitUntil([&] { return world.helperMissingDialogs >= 2; }, 15'000));
    EXPECT_GE(world.helperMissingDialogs, 2) << "each tick looks for the helper again";
    EXPECT_NE(world.readout().web, asSet);

    // Nothing tells the engine that the helper is back, so the repair has to come from a following
    // tick.
    QFile::rename(world.helperPath + ".away", world.helperPath);
    EXPECT_TRUE(wait(waitUntil([&] { return world.readout().web == asSet; }, 15'000)));
    EXPECT_EQ(engine->state(), ProxyState::connected);
    wait(engine->disconnect());
}

TEST_F(EngineWatchTest, AClientThatKeepsCrashingEndsWith1022AfterTheBudget)
{
    // Each copy lives a second: long enough for the engine's proof that a restarted copy
    // listens (lsof, which under load took longer than the 0.1 s a copy used to live, so the
    // proof failed first: "it did not listen on port 12345").
    LogCapture log;
    useCrashingClient(1);
    // A tick refills the budget, so the interval of 60 seconds keeps ticks out of the roughly four
    // seconds the crashes take. With a budget of 3, the first client and three restarted copies
    // each exit once: 3 restarts and 4 terminations.
    auto engine = world.makeEngine(every(60s, 3));
    ASSERT_TRUE(wait(engine->prepare()));
    ASSERT_TRUE(wait(engine->connect(profile, ProxyMode::all)));
    // Crashing starts only after the connect is through, so no restart is used up while
    // connecting.
    startCrashing();

    EXPECT_TRUE(wait(waitUntil([&] { return !world.messages.isEmpty(); }, 30'000)));
    EXPECT_EQ(world.messages, QStringList{"連線斷開:1022"});
    EXPECT_EQ(engine->state(), ProxyState::disconnected);
    EXPECT_EQ(log.count("shell restarted."), 3);
    EXPECT_EQ(log.count("shell terminated. exitCode: 1"), 4);
    EXPECT_TRUE(world.readout().web.startsWith("Enabled: No"));
}

TEST_F(EngineWatchTest, EveryTickRefillsTheRestartBudget)
{
    // One restart allowed, one crash per second, a tick every 400 ms.
    LogCapture log;
    useCrashingClient(1);
    // A copy lives at least a second, so about two ticks fall between two crashes. Without a
    // refill, the single restart would be spent on the first crash and the second would end the
    // connection, so four restarts need the refill.
    auto engine = world.makeEngine(every(400ms, 1));
    ASSERT_TRUE(wait(engine->prepare()));
    ASSERT_TRUE(wait(engine->connect(profile, ProxyMode::all)));
    startCrashing();

    wait(waitUntil([&] { return log.count("shell restarted.") >= 4; }, 30'000));
    EXPECT_GE(log.count("shell restarted."), 4);
    EXPECT_EQ(engine->state(), ProxyState::connected);
    EXPECT_TRUE(world.messages.isEmpty());
    wait(engine->disconnect());
}

TEST_F(EngineWatchTest, AClientExitingBeforeTheReadBackEndsWith1035)
{
    // The client listens and then fails at once with no restart left; the helper waits until it has.
    world.useListeningClient(QStringLiteral("time.sleep(0.3)\nopen('%1', 'w').close()\nsys.exit(1)").arg(world.file("client-ran")));
    // The working helper is copied aside first, because useHelper puts the script below in its
    // place and that script needs the real one to hand over to.
    QFile::copy(world.helperPath, world.file("data/Ravo/real_helper"));
    // Waits up to 100 times 0.05 s, so 5 s, for the client's marker, then 0.1 s more because the
    // client writes the marker just before it exits. The exec passes on the arguments and the exit
    // status of the real helper.
    world.useHelper(QStringLiteral("for i in $(seq 100); do [ -e '%1' ] && break; sleep 0.05; done\nsleep 0.1\nexec '%2' \"$@\"")
                        .arg(world.file("client-ran"), world.file("data/Ravo/real_helper"))
                        .toUtf8());
    // With no restart allowed, the exit is final. It falls inside connect, which gives 1035, while
    // a client lost from an established connection gives 1022.
    auto engine = world.makeEngine(every(60s, 0));
    ASSERT_TRUE(wait(engine->prepare()));
    EXPECT_FALSE(wait(engine->connect(profile, ProxyMode::all)));
    EXPECT_EQ(world.messages, QStringList{"連線斷開:1035"});
    EXPECT_EQ(engine->state(), ProxyState::disconnected);
    EXPECT_TRUE(world.readout().web.startsWith("Enabled: No"));
}

TEST_F(EngineWatchTest, AnExpiredProfileDisconnectsAtTheNextTickWithoutAMessage)
{
    ProfileFields fields = world.chainProfile();
    // Counted in seconds: the test expects the connection to last at least 1000 ms.
    fields.duration = 1;
    auto engine = world.makeEngine(every(300ms));
    ASSERT_TRUE(wait(engine->prepare()));
    QElapsedTimer clock;
    // Started before the connect, so the time read later covers the whole connection and a bit
    // more. A reading under 1000 ms would prove that it ended too early.
    clock.start();
    ASSERT_TRUE(wait(engine->connect(ssrProfile(fields), ProxyMode::all)));

    EXPECT_TRUE(wait(waitUntil([&] { return engine->state() == ProxyState::disconnected; }, 15'000)));
    EXPECT_GE(clock.elapsed(), 1000);
    EXPECT_TRUE(world.messages.isEmpty());
    EXPECT_TRUE(world.readout().web.startsWith("Enabled: No"));
    // The client may take a moment to go after the state has changed, so its port is awaited.
    EXPECT_TRUE(wait(waitUntil([&] { return !listening(engine->socksPort()); }, 5000)));
}

TEST_F(EngineWatchTest, ProfileFieldsReachTheClientAsSeparateArgumentsUnchanged)
{
    const QString argsFile = world.file("client-args");
    // Arguments cannot contain a zero byte, so it separates them without doubt, even when they
    // hold spaces or quotes or are empty. The sleep keeps the client up while the test reads the
    // file.
    world.useListeningClient(
        QStringLiteral("open('%1', 'wb').write(b''.join(a.encode() + b'\\0' for a in sys.argv[1:]))\ntime.sleep(30)")
            .arg(argsFile));
    ProfileFields fields;
    fields.server = "$(touch pwned)";
    fields.port = "1;touch pwned";
    fields.method = "`touch pwned` a b";
    fields.password = "p'w\"d && rm -rf ~ :/ *";
    fields.protoparam = "| touch pwned";
    fields.obfsparam = "";
    auto engine = world.makeEngine(every(60s));
    ASSERT_TRUE(wait(engine->prepare()));
    ASSERT_TRUE(wait(engine->connect(ssrProfile(fields), ProxyMode::all)));
    // The file exists, still empty, before the client's output is flushed into it, so its size is
    // checked as well.
    ASSERT_TRUE(wait(waitUntil([&] { return QFile::exists(argsFile) && QFile(argsFile).size() > 0; }, 5000)));

    QFile file(argsFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QList<QByteArray> received = file.readAll().split('\0');
    // The zero byte after the last argument leaves one empty piece at the end of the split. The
    // empty value of -g lies further in and is kept.
    received.removeLast();
    // "origin" and "plain" were not set above; they are the defaults of ProfileFields. An empty
    // obfsparam still arrives as an argument of its own, so the options after it do not shift.
    const QList<QByteArray> expected{"-s", "$(touch pwned)", "-p", "1;touch pwned", "-k", "p'w\"d && rm -rf ~ :/ *",
                                     "-m", "`touch pwned` a b", "-O", "origin", "-G", "| touch pwned", "-o", "plain",
                                     "-g", "", "-b", "127.0.0.1", "-l", QByteArray::number(engine->socksPort())};
    EXPECT_EQ(received, expected);
    EXPECT_FALSE(QFile::exists("pwned"));
    EXPECT_FALSE(QFile::exists(world.resources + "/pwned"));

    // The engine stops the client it started.
    wait(engine->disconnect());
    // pgrep -f searches whole command lines and exits with 1 when nothing matches.
    EXPECT_EQ(wait(run("pgrep", {"-f", argsFile})).exitCode, 1) << "the client still runs";
}

TEST_F(EngineWatchTest, AnEngineDestroyedWhileRepairsRunLeavesNothingBehind)
{
    auto engine = world.makeEngine(every(100ms));
    ASSERT_TRUE(wait(engine->prepare()));
    ASSERT_TRUE(wait(engine->connect(profile, ProxyMode::all)));
    // Both ports are read now because the engine is gone when they are checked.
    const int socksPort = engine->socksPort();
    const int httpPort = engine->httpPort();
    // Gives the ticks something to repair, so the engine is destroyed with repairs likely under
    // way, not while idle.
    world.runTool("networksetup", {"-setwebproxy", service, "127.0.0.1", "9999"});
    wait(waitUntil([] { return false; }, 300)); // let repairs start

    engine.reset();
    wait(waitUntil([] { return false; }, 2000)); // abandoned repairs must not wake up
    EXPECT_FALSE(listening(socksPort)) << "the local client outlived its engine";
    EXPECT_FALSE(listening(httpPort));
}

TEST_F(EngineWatchTest, ADisconnectAmidRepairsLeavesTheSystemProxyOff)
{
    // Ticks so close together that checks are always under way when the disconnect turns the
    // system proxy off, and a slow "off" that keeps the engine disconnecting a while longer:
    // none of the checks may switch the system proxy back on.
    QFile::copy(world.helperPath, world.file("data/Ravo/real_helper"));
    // The second argument is "off" only in the call that turns the proxy off, so just that one is
    // slowed by half a second and repairs keep their normal speed.
    world.useHelper(QStringLiteral("[ \"$2\" = off ] && sleep 0.5\nexec '%1' \"$@\"")
                        .arg(world.file("data/Ravo/real_helper"))
                        .toUtf8());
    // Where a check stands when the disconnect comes differs from run to run, so three rounds give
    // an unlucky overlap more chances to show.
    for (int round = 0; round < 3; ++round) {
        auto engine = world.makeEngine(every(50ms));
        ASSERT_TRUE(wait(engine->prepare()));
        ASSERT_TRUE(wait(engine->connect(profile, ProxyMode::all)));
        // About twelve ticks at 50 ms, so checks are in full flow when the disconnect starts.
        wait(waitUntil([] { return false; }, 600));
        ASSERT_TRUE(wait(engine->disconnect()));
        // Leaves a check that survived the disconnect ample time to finish and switch the proxy on
        // before the readout.
        wait(waitUntil([] { return false; }, 1500));
        const ProxyReadout after = world.readout();
        EXPECT_TRUE(after.web.startsWith("Enabled: No")) << round << ": " << after.web.toStdString();
        EXPECT_TRUE(after.socks.startsWith("Enabled: No")) << round;
    }
}
