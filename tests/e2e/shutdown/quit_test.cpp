// Quitting the real RavoVPN program the ways a user does (the tray's "關閉" where the desktop
// has a tray, otherwise the host's quit request; the window's close button where there is no
// tray): a live connection is not dropped without the question "結束應用程式"; confirming
// disconnects and ends the app, cancelling keeps both.
#include "app_on_standins.h"
#include "processes.h"
#include "screen.h"

#include <QFile>
#include <QTest>

using namespace ravo;
using ravo::e2e::RunningApp;
using ravo::e2e::Screen;
using ravo::test::processRunning;

namespace {

const QString kTitle = QStringLiteral("結束應用程式");
const QString kText = QStringLiteral("結束應用程式後VPN連線將斷開");
constexpr int kAnswerTimeout = 40'000;
constexpr int kExitLimit = 5'000;
// Long enough for a second question to open if the app were to ask again.
constexpr int kSecondQuestionWait = 1'500;

class Quit : public e2e::AppOnStandins
{
protected:
    // The question is open, exactly once, with its text.
    void expectOneQuestion(RunningApp &app)
    {
        ASSERT_TRUE(app.ask(QStringLiteral("quit"), QStringLiteral("quit"), kAnswerTimeout)) << app.failure().toStdString();
        const auto titles = app.ask(QStringLiteral("show ") + kTitle, QStringLiteral("shown"), kAnswerTimeout);
        ASSERT_TRUE(titles) << app.failure().toStdString();
        ASSERT_EQ(*titles, "1") << "dialogs asking to quit";
        ASSERT_EQ(app.ask(QStringLiteral("show ") + kText, QStringLiteral("shown"), kAnswerTimeout), "1");
    }

    // Still connected as before the question: the button, the system proxy, the record of
    // the connection, and the same local client (or none) as before the quit.
    void expectStillConnected(RunningApp &app, qint64 clientBefore)
    {
        EXPECT_EQ(app.ask(QStringLiteral("state"), QStringLiteral("state"), kAnswerTimeout), "已連線");
        EXPECT_EQ(systemProxy().value("web_enabled"), "1");
        EXPECT_TRUE(QFile::exists(world->recordFile())) << "disconnected";
        EXPECT_EQ(app.child(QStringLiteral("rv-ss-local")), clientBefore);
    }
};

TEST_F(Quit, ConfirmingTheQuestionDisconnectsAndEndsTheApp)
{
    RunningApp app;
    connectApp(app);
    if (HasFatalFailure())
        return;
    expectOneQuestion(app);
    if (HasFatalFailure())
        return;

    ASSERT_EQ(app.ask(QStringLiteral("click 結束"), QStringLiteral("clicked"), kAnswerTimeout), "1");
    ASSERT_TRUE(app.waitForExit(kExitLimit)) << "still running after " << kExitLimit << " ms";
    EXPECT_TRUE(app.exitedNormally());
    EXPECT_EQ(app.exitCode(), 0);
    EXPECT_TRUE(proxyOff(systemProxy()));
    EXPECT_FALSE(QFile::exists(world->recordFile())) << "no clean disconnect";
    EXPECT_TRUE(Screen::waitUntil([&] { return !processRunning(client) && !processRunning(watchdog); }, 2000))
        << "a child outlived the app";
}

TEST_F(Quit, ASecondQuitOpensNoSecondQuestionAndCancelKeepsAppAndConnection)
{
    RunningApp app;
    connectApp(app);
    if (HasFatalFailure())
        return;
    const qint64 clientBefore = app.child(QStringLiteral("rv-ss-local"));
    expectOneQuestion(app);
    if (HasFatalFailure())
        return;

    ASSERT_TRUE(app.ask(QStringLiteral("quit"), QStringLiteral("quit"), kAnswerTimeout));
    QTest::qWait(kSecondQuestionWait);
    EXPECT_EQ(app.ask(QStringLiteral("show ") + kTitle, QStringLiteral("shown"), kAnswerTimeout), "1")
        << "dialogs asking to quit after the second request";

    ASSERT_EQ(app.ask(QStringLiteral("click 取消"), QStringLiteral("clicked"), kAnswerTimeout), "1");
    QTest::qWait(kSecondQuestionWait);
    ASSERT_TRUE(processRunning(app.pid())) << "the app ended on cancel";
    EXPECT_EQ(app.ask(QStringLiteral("show ") + kTitle, QStringLiteral("shown"), kAnswerTimeout), "0");
    expectStillConnected(app, clientBefore);

    // The next quit asks again: cancelling left nothing half-decided behind.
    expectOneQuestion(app);
}

TEST_F(Quit, OnTheWelcomeScreenAQuitEndsTheAppAtOnce)
{
    RunningApp app;
    app.start(RunningApp::Drive::welcome);
    leftovers << app.pid();
    ASSERT_TRUE(app.waitFor(QStringLiteral("welcome"), e2e::kHomeTimeout)) << app.failure().toStdString();
    // The offscreen desktop has no tray: its failure, from before the first screen existed,
    // is shown once there is one.
    EXPECT_EQ(app.ask(QStringLiteral("show 系統匣不可用，RavoVPN 將不顯示系統匣圖示"), QStringLiteral("shown"), kAnswerTimeout),
              "1");

    ASSERT_TRUE(app.ask(QStringLiteral("quit"), QStringLiteral("quit"), kAnswerTimeout)) << app.failure().toStdString();
    ASSERT_TRUE(app.waitForExit(kExitLimit)) << "still running after " << kExitLimit << " ms";
    EXPECT_TRUE(app.exitedNormally());
    EXPECT_EQ(app.exitCode(), 0);
}

TEST_F(Quit, WithoutATrayTheCloseButtonAsksTheQuestionInsteadOfHidingTheWindow)
{
    RunningApp app;
    connectApp(app);
    if (HasFatalFailure())
        return;
    if (app.ask(QStringLiteral("tray"), QStringLiteral("tray"), kAnswerTimeout) != u"0")
        GTEST_SKIP() << "this desktop shows tray icons: the close button hides the window there";
    const qint64 clientBefore = app.child(QStringLiteral("rv-ss-local"));

    ASSERT_EQ(app.ask(QStringLiteral("close"), QStringLiteral("closed"), kAnswerTimeout), "1") << "the window went";
    const auto titles = app.ask(QStringLiteral("show ") + kTitle, QStringLiteral("shown"), kAnswerTimeout);
    ASSERT_TRUE(titles) << app.failure().toStdString();
    ASSERT_EQ(*titles, "1") << "dialogs asking to quit";
    ASSERT_EQ(app.ask(QStringLiteral("show ") + kText, QStringLiteral("shown"), kAnswerTimeout), "1");

    // Cancel: the window, the app and the connection stay.
    ASSERT_EQ(app.ask(QStringLiteral("click 取消"), QStringLiteral("clicked"), kAnswerTimeout), "1");
    QTest::qWait(kSecondQuestionWait);
    ASSERT_TRUE(processRunning(app.pid())) << "the app ended on cancel";
    EXPECT_EQ(app.ask(QStringLiteral("window"), QStringLiteral("window"), kAnswerTimeout), "1");
    expectStillConnected(app, clientBefore);

    // Closing again asks again; confirming disconnects and ends the app.
    ASSERT_EQ(app.ask(QStringLiteral("close"), QStringLiteral("closed"), kAnswerTimeout), "1");
    ASSERT_EQ(app.ask(QStringLiteral("show ") + kText, QStringLiteral("shown"), kAnswerTimeout), "1");
    ASSERT_EQ(app.ask(QStringLiteral("click 結束"), QStringLiteral("clicked"), kAnswerTimeout), "1");
    ASSERT_TRUE(app.waitForExit(kExitLimit)) << "still running after " << kExitLimit << " ms";
    EXPECT_EQ(app.exitCode(), 0);
    EXPECT_TRUE(proxyOff(systemProxy()));
}

TEST_F(Quit, WithoutATrayAndNoConnectionTheCloseButtonEndsTheApp)
{
    RunningApp app;
    app.start(RunningApp::Drive::welcome);
    leftovers << app.pid();
    ASSERT_TRUE(app.waitFor(QStringLiteral("welcome"), e2e::kHomeTimeout)) << app.failure().toStdString();
    if (app.ask(QStringLiteral("tray"), QStringLiteral("tray"), kAnswerTimeout) != u"0")
        GTEST_SKIP() << "this desktop shows tray icons: the close button hides the window there";

    // Not a hidden window that nothing brings back: the app ends, as the handshake decides.
    ASSERT_TRUE(app.ask(QStringLiteral("close"), QStringLiteral("closed"), kAnswerTimeout)) << app.failure().toStdString();
    ASSERT_TRUE(app.waitForExit(kExitLimit)) << "still running after " << kExitLimit << " ms";
    EXPECT_TRUE(app.exitedNormally());
    EXPECT_EQ(app.exitCode(), 0);
}

} // namespace
