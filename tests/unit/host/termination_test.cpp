/*
 * Drives the quit handshake between the host side and the App side over one shared messenger, with
 * a fake window that counts calls. A quit request is turned down at first and passed to App, whose
 * handlers are coroutines. The tests therefore check the immediate answer, call settle() to let
 * the handlers run, and then check flags and counters. The last test stands apart: it runs a real
 * install script in a temporary folder.
 */
#include "helper_installer.h"
#include "host_controller.h"

#include "core/registry.h"
#include "platform/method_channel.h"
#include "services/platform_channel_service.h"

#include <QCoroTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "wait.h"

using namespace ravo;
using namespace std::chrono_literals;

namespace {

// Counts terminateApplication calls instead of ending the process, so a second termination shows
// up as 2.
struct FakeWindow : HostWindowOps
{
    bool visible = true;
    int fronted = 0;
    int terminated = 0;
    void bringToFront() override { ++fronted, visible = true; }
    bool hasVisibleWindow() const override { return visible; }
    void terminateApplication() override { ++terminated; }
};

// Runs the event loop for 20 ms so that messages and coroutines nobody awaits can finish. Counters
// read before this still hold their old values.
void settle() { test::wait(QCoro::sleepFor(20ms)); }

struct Handshake : ::testing::Test
{
    ChannelMessenger messenger;
    FakeWindow window;
    // Must stay below messenger and window, which its constructor takes: members are built in this
    // order and destroyed in reverse.
    HostController host{messenger, QStringLiteral("/opt/ravo/resources"), window};
    Registry registry;
    // The registry takes the unique_ptr, so app is a borrowed pointer.
    PlatformChannelService *app = registry.put(std::make_unique<PlatformChannelService>(messenger));
};

} // namespace

TEST_F(Handshake, WithoutACloseHandlerAppTerminatesAtOnce)
{
    QStringList order;
    app->setBeforeTerminate([&]() -> QCoro::Task<> {
        order << QStringLiteral("tray destroyed");
        co_return;
    });
    EXPECT_FALSE(host.shouldTerminate()); // cancelled now, decided by App later
    EXPECT_EQ(window.terminated, 0);
    settle();
    EXPECT_TRUE(host.termApp());
    EXPECT_EQ(window.terminated, 1);
    // A single entry shows that the handler ran exactly once; a second run would append again.
    EXPECT_EQ(order, QStringList{QStringLiteral("tray destroyed")});
    EXPECT_TRUE(host.shouldTerminate()); // granted without asking again
}

TEST_F(Handshake, CloseHandlerDecidesLaterAndCanRefuse)
{
    int asked = 0;
    app->setCloseHandler([&]() -> QCoro::Task<> {
        ++asked;
        co_await app->noterminate();
    });
    // closeapp raises the flag that shouldTerminateAfterLastWindowClosed reports. It has to be
    // checked before settle(), because the handler's noterminate lowers it again.
    test::wait(app->closeapp());
    EXPECT_TRUE(host.shouldTerminateAfterLastWindowClosed());
    EXPECT_FALSE(host.shouldTerminate());
    settle();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(window.terminated, 0);
    EXPECT_FALSE(host.closeApp()); // noterminate clears both flags
    EXPECT_FALSE(host.termApp());
    EXPECT_FALSE(host.shouldTerminateAfterLastWindowClosed());
}

TEST_F(Handshake, TerminateFromADialogEndsTheApp)
{
    test::wait(app->terminate());
    settle();
    EXPECT_EQ(window.terminated, 1);
}

TEST_F(Handshake, ResourcePathAndUnknownMethods)
{
    EXPECT_EQ(test::wait(app->resourcePath()), QStringLiteral("/opt/ravo/resources"));
    // A call made on one side is answered by the other, so hostSide tries App's handler with an
    // unknown name and appSide tries the host's.
    MethodChannel hostSide(messenger, platformChannelName(), ChannelMessenger::Side::Host);
    MethodChannel appSide(messenger, platformChannelName(), ChannelMessenger::Side::App);
    EXPECT_EQ(test::wait(hostSide.invokeMethod(QStringLiteral("onResize"))).kind, MethodResult::Kind::NotImplemented);
    EXPECT_EQ(test::wait(appSide.invokeMethod(QStringLiteral("fly"))).kind, MethodResult::Kind::NotImplemented);

    ChannelMessenger lonely;
    HostController noResources(lonely, QString(), window);
    PlatformChannelService app2(lonely);
    app2.onInit();
    EXPECT_EQ(test::wait(app2.resourcePath()), std::nullopt);
    MethodChannel nobody(lonely, QStringLiteral("other"), ChannelMessenger::Side::App);
    // A channel nobody listens on throws, whereas a known channel with an unknown method returns a
    // NotImplemented result.
    EXPECT_THROW(test::wait(nobody.invokeMethod(QStringLiteral("x"))), MissingHandlerError);

    // Without any host: the start-up repair asks for the folder all the same.
    ChannelMessenger hostless;
    PlatformChannelService alone(hostless);
    alone.onInit();
    // The caller gets nullopt here, not the MissingHandlerError that a bare channel throws.
    EXPECT_EQ(test::wait(alone.resourcePath()), std::nullopt);
}

TEST_F(Handshake, TheCloseButtonHidesWithATrayAndIsAQuitRequestWithout)
{
    int asked = 0;
    app->setCloseHandler([&]() -> QCoro::Task<> {
        ++asked;
        co_await app->noterminate();
    });
    using Outcome = HostController::CloseOutcome;
    // With a tray (true) the window is hidden and App is not asked, so asked stays 0.
    EXPECT_EQ(host.windowCloseRequested(true), Outcome::hide);
    settle();
    EXPECT_EQ(asked, 0);

    EXPECT_EQ(host.windowCloseRequested(false), Outcome::keep);
    settle();
    EXPECT_EQ(asked, 1) << "onClose did not reach App";
    EXPECT_EQ(window.terminated, 0);

    // After the tray's close entry it closes (the last window closing then asks to quit).
    test::wait(app->closeapp());
    // Once closeapp has been called, the tray argument no longer matters: both values give close.
    EXPECT_EQ(host.windowCloseRequested(true), Outcome::close);
    EXPECT_EQ(host.windowCloseRequested(false), Outcome::close);
}

TEST_F(Handshake, WithoutATrayTheCloseButtonEndsTheAppWhenAppAgrees)
{
    // No close handler (no home screen yet): App terminates at once.
    EXPECT_EQ(host.windowCloseRequested(false), HostController::CloseOutcome::keep);
    settle();
    EXPECT_EQ(window.terminated, 1);
    // Termination granted: the next close ends the app without asking.
    EXPECT_EQ(host.windowCloseRequested(false), HostController::CloseOutcome::keep);
    // Checked without settle(): the second close terminates directly, taking the count from 1 to
    // 2.
    EXPECT_EQ(window.terminated, 2);
}

TEST_F(Handshake, ReopenBringsBackAHiddenWindow)
{
    EXPECT_TRUE(host.handleReopen(true));
    EXPECT_EQ(window.fronted, 0);
    window.visible = false;
    EXPECT_TRUE(host.handleReopen(false));
    EXPECT_EQ(window.fronted, 1);
}

TEST(HelperInstaller, RunsTheScriptOnlyWhenTheHelperIsMissing)
{
    QTemporaryDir dir;
    const QString helper = dir.filePath(QStringLiteral("bin dir/proxy_conf_helper"));
    const QString script = dir.filePath(QStringLiteral("res $(touch pwned)/install_helper.sh"));
    QDir().mkpath(QFileInfo(script).absolutePath());
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The script appends, so the file counts its runs: one gives "run\n", two would give
    // "run\nrun\n".
    file.write("mkdir -p \"$(dirname \"$HELPER\")\" && echo run >> \"$HELPER\"\n");
    file.close();
    // The script reads its target from the environment, so this must be set before
    // installIfMissing starts it.
    qputenv("HELPER", helper.toUtf8());

    const HelperInstaller installer(helper, script);
    EXPECT_EQ(installer.command().arguments.last(), script); // one argument, never shell text
    test::wait(installer.installIfMissing());
    test::wait(installer.installIfMissing()); // present now: not run again
    QFile result(helper);
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    EXPECT_EQ(result.readAll(), QByteArray("run\n"));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("pwned"))));

    const HelperInstaller missingScript(dir.filePath(QStringLiteral("none")), dir.filePath(QStringLiteral("no.sh")));
    test::wait(missingScript.installIfMissing()); // skipped silently
}
