// Every way a connect or a mode change fails: the code the user sees, the dialog for a missing
// helper, and an engine left disconnected with nothing running and the system proxy off.
#include "engine_world.h"

#include <QFile>
#include <QTcpServer>
#include <gtest/gtest.h>

#include <functional>

using namespace ravo::proxy;
using namespace ravo::proxy::test;

namespace {

// Breaks one thing at a time around a real engine and checks the code shown, the helper dialogs,
// the states and what is left running. Most failures come from tables: each row gets a new engine,
// does its damage, triggers the failing call and then has the shared world repaired for the next
// row. Other tests cover calls made at the wrong moment, while a connect is under way or with no
// connection. Damage that depends on the ports has to come after prepare, which chooses them.
class EngineFailureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(world.startChain()) << "ss-server (shadowsocks-libev) must be installed and listen";
        ASSERT_FALSE(world.primaryService().isEmpty()) << "the route stand-in finds no interface for 1.1.1.1";
        profile = ssrProfile(world.chainProfile());
    }

    // Without a working helper the system proxy cannot be turned off: systemProxyOff is false then.
    void expectLeftDisconnected(HttpProxy &engine, bool systemProxyOff = true)
    {
        EXPECT_EQ(engine.state(), ProxyState::disconnected);
        EXPECT_FALSE(listening(engine.httpPort()));
        EXPECT_FALSE(listening(engine.pacPort()));
        // The local client is a separate program and may need a moment to end, unlike the engine's
        // own listeners.
        EXPECT_TRUE(wait(waitUntil([&] { return !listening(engine.socksPort()); }, 5000)))
            << "the local client still listens";
        if (!systemProxyOff)
            return;
        const ProxyReadout readout = world.readout();
        EXPECT_TRUE(readout.web.startsWith("Enabled: No")) << readout.web.toStdString();
        EXPECT_TRUE(readout.autoProxy.endsWith("Enabled: No")) << readout.autoProxy.toStdString();
    }

    // Shared by all the rows of a table, so whatever one row changes has to be put back before the
    // next.
    EngineWorld world;
    QString profile;
};

} // namespace

TEST_F(EngineFailureTest, ConnectFailuresEndDisconnectedWithTheirCode)
{
    // Holds a port that the engine wants. It stands outside the table so that the loop can release
    // it after each row.
    QTcpServer squatter;
    // The codes follow the steps of a connect: 1030 for the profile, 1031 for the local client,
    // 1032 for the HTTP port, 1033 for setting the system proxy and 1034 when the settings read
    // back are not those asked for. A missing helper shares 1033 with a failing one, but it alone
    // opens the dialog.
    const struct
    {
        const char *name;
        ProxyMode mode;
        std::function<void(HttpProxy &)> arrange; // after prepare, which chose the ports
        const char *message;
        int dialogs;
        // Set for the missing resource folder alone; rows that leave it out get false.
        bool arrangeBeforePrepare = false;
    } cases[] = {
        {"not a profile", ProxyMode::all, [&](HttpProxy &) { profile = "ssr://bm90IGEgcHJvZmlsZQ"; }, "連線斷開:1030", 0},
        {"no local client", ProxyMode::all, [&](HttpProxy &) { QFile::remove(world.resources + "/rv-ss-local"); },
         "連線斷開:1031", 0},
        {"no resource folder", ProxyMode::all, [&](HttpProxy &) { world.resourcePathAnswer.reset(); }, "連線斷開:1031", 0,
         true},
        {"HTTP port taken", ProxyMode::all,
         [&](HttpProxy &engine) { ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, engine.httpPort())); },
         "連線斷開:1032", 0},
        {"helper missing", ProxyMode::all, [&](HttpProxy &) { QFile::remove(world.helperPath); }, "連線斷開:1033", 1},
        {"helper missing in smart mode", ProxyMode::smart, [&](HttpProxy &) { QFile::remove(world.helperPath); },
         "連線斷開:1033", 1},
        {"helper fails", ProxyMode::all, [&](HttpProxy &) { world.useHelper("exit 1"); }, "連線斷開:1033", 0},
        {"PAC port taken", ProxyMode::smart,
         [&](HttpProxy &engine) { ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, engine.pacPort())); },
         "連線斷開:1033", 0},
        {"helper changes nothing", ProxyMode::all, [&](HttpProxy &) { world.useHelper("exit 0"); }, "連線斷開:1034", 0},
        {"helper sets the other mode", ProxyMode::smart,
         [&](HttpProxy &engine) {
             // Asked for the PAC file, it sets global mode; anything else it does as asked.
             world.useHelper(QStringLiteral("[ \"$2\" = auto ] && set -- -m global -p %2 -r %3\nexec '%1' \"$@\"")
                                 .arg(world.file("data/Ravo/real_helper"))
                                 .arg(engine.socksPort())
                                 .arg(engine.httpPort())
                                 .toUtf8());
         },
         "連線斷開:1034", 0},
    };
    // useHelper() puts a script in the helper's place, so the last row needs a copy of the real
    // one to hand over to. When the second argument is auto, its script swaps in the arguments for
    // global mode and then runs the copy: the helper succeeds, but the result is not what was
    // asked for, hence 1034.
    QFile::copy(world.helperPath, world.file("data/Ravo/real_helper"));
    // The first row overwrites the member, so the working text is kept here.
    const QString goodProfile = profile;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The world gathers these over its whole life; without clearing, a row would also see the
        // results of the rows before it.
        world.messages.clear();
        world.states.clear();
        world.helperMissingDialogs = 0;
        auto engine = world.makeEngine();
        if (c.arrangeBeforePrepare)
            c.arrange(*engine);
        ASSERT_TRUE(wait(engine->prepare()));
        if (!c.arrangeBeforePrepare)
            c.arrange(*engine);

        EXPECT_FALSE(wait(engine->connect(profile, c.mode)));
        // Exactly one message: a failure must not be reported a second time while the engine
        // cleans up.
        EXPECT_EQ(world.messages, QStringList{c.message});
        EXPECT_EQ(world.helperMissingDialogs, c.dialogs);
        wait(waitUntil([&] { return world.states.size() >= 2; }, 1000));
        // Goes straight from connecting to disconnected, with neither connected nor disconnecting
        // in between.
        EXPECT_EQ(world.states, (QList<ProxyState>{ProxyState::connecting, ProxyState::disconnected}));
        world.restoreHelper();
        // Has to come before the check below, which would otherwise find the squatter listening on
        // the engine's port.
        squatter.close();
        expectLeftDisconnected(*engine);

        // Undoes the rows that took away the folder or the local client. Where the link still
        // exists, QFile::link just returns false and changes nothing.
        world.resourcePathAnswer = world.resources;
        QFile::link(sourceDir() + "/tools/rv-ss-local/rv-ss-local", world.resources + "/rv-ss-local");
        profile = goodProfile;
    }
}

TEST_F(EngineFailureTest, AnInvalidProfileKeepsTheLastProfileText)
{
    auto engine = world.makeEngine();
    ASSERT_TRUE(wait(engine->prepare()));
    ASSERT_TRUE(wait(engine->connect(profile, ProxyMode::all)));
    ASSERT_TRUE(wait(engine->disconnect()));
    // The good profile has to be connected once first, so that there is a text to keep.
    EXPECT_FALSE(wait(engine->connect("ssr://", ProxyMode::all)));
    EXPECT_EQ(engine->profileUri(), profile);
}

TEST_F(EngineFailureTest, ModeChangeFailuresWhileConnectedDisconnect)
{
    // Codes differ from those of a connect: 1011 with a dialog when the helper is missing, 1012
    // without one when it runs but fails. Both are tried in both directions.
    const struct
    {
        const char *name;
        ProxyMode from, to;
        std::function<void()> arrange;
        const char *message;
        int dialogs;
    } cases[] = {
        {"helper gone, to smart", ProxyMode::all, ProxyMode::smart, [&] { QFile::remove(world.helperPath); },
         "連線斷開:1011", 1},
        {"helper gone, to global", ProxyMode::smart, ProxyMode::all, [&] { QFile::remove(world.helperPath); },
         "連線斷開:1011", 1},
        {"helper fails, to global", ProxyMode::smart, ProxyMode::all, [&] { world.useHelper("exit 1"); },
         "連線斷開:1012", 0},
        {"helper fails, to smart", ProxyMode::all, ProxyMode::smart, [&] { world.useHelper("exit 7"); },
         "連線斷開:1012", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        world.messages.clear();
        world.helperMissingDialogs = 0;
        auto engine = world.makeEngine();
        ASSERT_TRUE(wait(engine->prepare()));
        ASSERT_TRUE(wait(engine->connect(profile, c.from)));
        // Done after connecting, since the connect itself needs a working helper.
        c.arrange();

        EXPECT_FALSE(wait(engine->setMode(c.to)));
        EXPECT_EQ(world.messages, QStringList{c.message});
        EXPECT_EQ(world.helperMissingDialogs, c.dialogs);
        // The helper that failed could not turn the system proxy off either.
        expectLeftDisconnected(*engine, false);
        // The next row's connect needs the working helper again.
        world.restoreHelper();
    }
}

TEST_F(EngineFailureTest, ConnectWhileConnectingIsRefusedWithoutSideEffects)
{
    auto engine = world.makeEngine();
    ASSERT_TRUE(wait(engine->prepare()));
    // The task is kept and not waited for. It has already run as far as its first pause, so the
    // engine is connecting before any event is handled.
    auto first = engine->connect(profile, ProxyMode::all);
    ASSERT_EQ(engine->state(), ProxyState::connecting);

    EXPECT_FALSE(wait(engine->connect(profile, ProxyMode::smart)));
    // Even a text that is no profile brings no message here, so the refusal comes before the
    // profile is looked at.
    EXPECT_FALSE(wait(engine->connect("not a profile", ProxyMode::all)));
    EXPECT_TRUE(world.messages.isEmpty());

    // A task can only be moved, not copied. The first connect must finish as if the refused calls
    // had not happened.
    EXPECT_TRUE(wait(std::move(first)));
    EXPECT_EQ(engine->state(), ProxyState::connected);
    EXPECT_TRUE(world.readout().web.startsWith("Enabled: Yes")) << "the first connect's global mode stands";
    wait(waitUntil([&] { return world.states.size() >= 2; }, 1000));
    // The refused calls add no state of their own.
    EXPECT_EQ(world.states, (QList<ProxyState>{ProxyState::connecting, ProxyState::connected}));
    wait(engine->disconnect());
}

TEST_F(EngineFailureTest, SetModeAndDisconnectWhileDisconnectedChangeNothing)
{
    auto engine = world.makeEngine();
    ASSERT_TRUE(wait(engine->prepare()));
    // Compared with a reading taken earlier, not with a fixed text, because the setting may hold
    // an address left from before.
    const QString before = world.readout().autoProxy;
    // Both calls report success although there is nothing to do, and the message given to
    // disconnect is not shown.
    EXPECT_TRUE(wait(engine->setMode(ProxyMode::smart)));
    EXPECT_TRUE(wait(engine->disconnect(QStringLiteral("連線斷開:9999"))));
    EXPECT_FALSE(listening(engine->pacPort()));
    EXPECT_EQ(world.readout().autoProxy, before);
    EXPECT_TRUE(world.messages.isEmpty());
    // Waits for something that must not happen: the full 200 ms pass, giving a stray state time to
    // show up.
    wait(waitUntil([&] { return !world.states.isEmpty(); }, 200));
    EXPECT_TRUE(world.states.isEmpty());
}
