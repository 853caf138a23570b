/*
 * Opens alert and loading dialogs on a real Navigator and checks what the waiting coroutine gets
 * back: true for confirm, false for cancel, and nullopt when the dialog goes away unanswered. The
 * static show and close calls take no navigator, yet their dialogs land on the fixture's stack, so
 * the fixture objects must be alive before a test calls them. Tests keep the returned task, act on
 * the top dialog as a user would, and then wait for the task. The loading dialog tests instead
 * wrap short coroutines that succeed or throw, and look at what was on top while they ran.
 */
#include "app/dialog_host.h"
#include "app/routes.h"
#include "core/navigator.h"
#include "core/registry.h"
#include "core/route_names.h"
#include "http/transport_error.h"
#include "models/jrpc_error.h"
#include "services/loading_dialog.h"
#include "util/messenger.h"

#include <QCoroTimer>
#include <gtest/gtest.h>

#include "bare_routes.h"
#include "wait.h"

using namespace ravo;
using namespace std::chrono_literals;

namespace {

struct DialogsTest : ::testing::Test
{
    // Puts a page under the dialogs, so closing one leaves a known name to check. The messenger
    // also needs it, since messages sent before the first screen are dropped.
    void SetUp() override { navigator.replaceAll(QStringLiteral("/home")); }

    // Gives null both for an empty stack and for a top entry whose payload is not an alert model,
    // such as a plain page. Callers that dereference the result directly rely on an alert having
    // just been opened.
    AlertDialogModel *topModel() const
    {
        return qobject_cast<AlertDialogModel *>(navigator.current() ? navigator.current()->payload() : nullptr);
    }
    size_t dialogs() const
    {
        size_t count = 0;
        // The comparison yields a bool, which adds 1 for a dialog and 0 for a page.
        for (const RouteEntry *entry : navigator.stack())
            count += entry->kind() == RouteEntry::Kind::Dialog;
        return count;
    }

    // Declaration order matters: navigator takes registry, and host takes navigator. Members are
    // built top down and destroyed bottom up, so what a later member refers to outlives it.
    Registry registry;
    Navigator navigator{registry, test::bareRouteTable(), routes::startup};
    NavigatorDialogHost host{navigator};
    Messenger messenger{routes::diagnose};
};

// The title also serves as the dialog's name, which isDialogOpen, currentDialogName and the
// namesake rule go by.
AppAlertDialog::Options titled(const char *title)
{
    AppAlertDialog::Options options;
    options.title = QString::fromUtf8(title);
    return options;
}

} // namespace

TEST_F(DialogsTest, AContentOnlyDialogHasCancelAndConfirm)
{
    // The task is kept rather than waited for, because it cannot finish until a button is pressed.
    // The dialog is already on the stack when show returns, which is why topModel() can be read
    // without running the event loop.
    auto confirmed = AppAlertDialog::show(QStringLiteral("body"));
    ASSERT_NE(topModel(), nullptr);
    EXPECT_EQ(navigator.current()->screen(), QStringLiteral("AppAlertDialog"));
    EXPECT_TRUE(topModel()->hasOk());
    EXPECT_EQ(topModel()->cancelLabel(), QStringLiteral("取消"));
    EXPECT_EQ(topModel()->okLabel(), QStringLiteral("確定"));
    EXPECT_EQ(topModel()->text(), QStringLiteral("body"));
    // With no onOk given, ok() closes the dialog itself and completes the task with true.
    topModel()->ok();
    EXPECT_EQ(test::wait(std::move(confirmed)), std::optional<bool>(true));

    auto cancelled = AppAlertDialog::show(QStringLiteral("body"));
    topModel()->cancel();
    EXPECT_EQ(test::wait(std::move(cancelled)), std::optional<bool>(false));
    EXPECT_EQ(dialogs(), 0u);
}

TEST_F(DialogsTest, ButtonsFollowWhatTheCallerGave)
{
    struct Case
    {
        bool okLabel, onOk, cancelLabel, onCancel;
        bool expectOk;
    };
    // Confirm disappears when the caller gives something for the cancel side and nothing for the
    // confirm side. A label or a callback alone is enough to count as given, so the fourth case
    // has a confirm button through onOk only.
    const Case cases[] = {
        {false, false, false, true, false}, // onCancel only: a single cancel button
        {false, false, true, false, false}, // cancelLabel only
        {true, false, true, false, true},
        {false, true, false, true, true},
    };
    for (const Case &c : cases) {
        AppAlertDialog::Options options;
        if (c.okLabel)
            options.okLabel = QStringLiteral("好");
        if (c.onOk)
            options.onOk = [] {};
        if (c.cancelLabel)
            options.cancelLabel = QStringLiteral("關閉");
        if (c.onCancel)
            options.onCancel = [] {};
        auto shown = AppAlertDialog::show(QStringLiteral("body"), options);
        ASSERT_NE(topModel(), nullptr);
        EXPECT_EQ(topModel()->hasOk(), c.expectOk);
        EXPECT_EQ(topModel()->cancelLabel(), c.cancelLabel ? QStringLiteral("關閉") : QStringLiteral("取消"));
        // Closing without a value ends the task with nullopt. Doing so in each round leaves no
        // dialog open for the next case.
        AppAlertDialog::closeTop();
        EXPECT_EQ(test::wait(std::move(shown)), std::nullopt);
    }
}

TEST_F(DialogsTest, CustomActionsLeaveClosingToTheCaller)
{
    int oks = 0;
    AppAlertDialog::Options options = titled("問題");
    // The counter is captured by reference, so it has to outlive the dialog; here both end within
    // the test.
    options.onOk = [&] { ++oks; };
    auto shown = AppAlertDialog::show(QStringLiteral("body"), options);
    topModel()->ok();
    EXPECT_EQ(oks, 1);
    EXPECT_TRUE(AppAlertDialog::isDialogOpen(QStringLiteral("問題")));
    // Since a custom onOk left the dialog open, the caller supplies the result: the value given to
    // closeTop is what the task returns.
    AppAlertDialog::closeTop(true);
    EXPECT_EQ(test::wait(std::move(shown)), std::optional<bool>(true));
}

TEST_F(DialogsTest, ATitleNamesTheDialogAndReplacesItsNamesake)
{
    auto other = AppAlertDialog::show(QStringLiteral("a"), titled("其他"));
    auto first = AppAlertDialog::show(QStringLiteral("b"), titled("更新"));
    EXPECT_EQ(AppAlertDialog::currentDialogName(), QStringLiteral("更新"));

    // The stack now holds the page, the dialog with text "a" and the new one with text "c"; the
    // one with text "b" is gone, hence two dialogs.
    auto second = AppAlertDialog::show(QStringLiteral("c"), titled("更新"));
    EXPECT_EQ(test::wait(std::move(first)), std::nullopt) << "the namesake is closed without a result";
    EXPECT_EQ(dialogs(), 2u) << "a dialog of another name stays";
    EXPECT_EQ(topModel()->text(), QStringLiteral("c"));

    AppAlertDialog::Options reuse = titled("更新");
    reuse.reuse = true;
    // With reuse set and a namesake open, the new call pushes nothing and its own task ends with
    // nullopt, while the task in second stays pending.
    auto ignored = AppAlertDialog::show(QStringLiteral("d"), reuse);
    EXPECT_EQ(test::wait(std::move(ignored)), std::nullopt);
    EXPECT_EQ(topModel()->text(), QStringLiteral("c")) << "reuse leaves the open one alone";

    // Without a title every open dialog goes.
    auto untitled = AppAlertDialog::show(QStringLiteral("e"));
    // Both titled dialogs were closed and the untitled one was pushed, so the count falls from 2
    // to 1.
    EXPECT_EQ(dialogs(), 1u);
    EXPECT_EQ(AppAlertDialog::currentDialogName(), std::nullopt);
    EXPECT_EQ(test::wait(std::move(second)), std::nullopt);
    EXPECT_EQ(test::wait(std::move(other)), std::nullopt);
    AppAlertDialog::closeTop();
    test::wait(std::move(untitled));
}

TEST_F(DialogsTest, OnlyDismissibleDialogsGiveWayToTapsOutsideAndBack)
{
    AppAlertDialog::Options fixed = titled("必須回答");
    fixed.dismissible = false;
    auto shown = AppAlertDialog::show(QStringLiteral("body"), fixed);
    // Neither call may complete the task here; if one did, the cancel below could no longer
    // deliver false.
    host.dismiss(navigator.current());
    host.back();
    EXPECT_TRUE(AppAlertDialog::isDialogOpen(QStringLiteral("必須回答")));
    topModel()->cancel();
    EXPECT_EQ(test::wait(std::move(shown)), std::optional<bool>(false));

    auto loose = AppAlertDialog::show(QStringLiteral("body"), titled("可關閉"));
    host.back();
    EXPECT_EQ(test::wait(std::move(loose)), std::nullopt);
    EXPECT_EQ(navigator.currentName(), QStringLiteral("/home")) << "back closed only the dialog";

    // This time no dialog is open, so the same back() call acts on the page stack and uncovers
    // "/home" again.
    navigator.go(QStringLiteral("/about"));
    host.back();
    EXPECT_EQ(navigator.currentName(), QStringLiteral("/home")) << "without a dialog back pops the page";
}

namespace {

// The error is taken by value so that it lives in the coroutine frame across the suspension. The
// pointer and the navigator reference must stay valid until the task ends, which holds because
// callers block in test::wait.
template<class E>
QCoro::Task<int> failAfter(E error, RouteEntry **seenTop, Navigator &navigator)
{
    // QCoro tasks start running as soon as they are called, here before LoadingDialog::show is
    // entered. Without this suspension the top entry would be sampled before the loading dialog
    // exists.
    co_await QCoro::sleepFor(10ms);
    *seenTop = navigator.current();
    throw error;
}

QCoro::Task<int> succeedAfter(RouteEntry **seenTop, Navigator &navigator)
{
    co_await QCoro::sleepFor(10ms);
    *seenTop = navigator.current();
    co_return 42;
}

} // namespace

TEST_F(DialogsTest, LoadingDialogShowsWhileTheOperationRuns)
{
    RouteEntry *seen = nullptr;
    // The operation's return value comes through wrapped in an optional, so 42 arrives as
    // optional(42) and a handled failure can be told apart as nullopt.
    auto value = test::wait(LoadingDialog::show(succeedAfter(&seen, navigator), QStringLiteral("正在加載...")));
    EXPECT_EQ(value, std::optional<int>(42));
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->screen(), QStringLiteral("LoadingDialog"));
    EXPECT_FALSE(seen->dismissible());
    EXPECT_EQ(navigator.currentName(), QStringLiteral("/home"));
    EXPECT_FALSE(messenger.visible());
}

TEST_F(DialogsTest, LoadingDialogTurnsTheCommonFailuresIntoMessages)
{
    RouteEntry *seen = nullptr;
    // A JrpcError is swallowed: the caller gets nullopt and the user sees the general service
    // message.
    auto refused = test::wait(LoadingDialog::show(failAfter(JrpcError(-403), &seen, navigator)));
    EXPECT_EQ(refused, std::nullopt);
    EXPECT_EQ(messenger.text(), QStringLiteral("服務錯誤，請稍候再試"));
    EXPECT_EQ(navigator.currentName(), QStringLiteral("/home"));

    // A connection failure is also swallowed, but it raises the network notice, recognised here by
    // its action label.
    auto unreachable = test::wait(
        LoadingDialog::show(failAfter(http::TransportError::connection(QStringLiteral("refused")), &seen, navigator)));
    EXPECT_EQ(unreachable, std::nullopt);
    EXPECT_EQ(messenger.actionLabel(), QStringLiteral("診斷"));
    EXPECT_EQ(dialogs(), 0u);

    // An exception of another kind is not turned into a message; it reaches the caller, so
    // programming errors are not hidden.
    EXPECT_THROW(test::wait(LoadingDialog::show(failAfter(std::runtime_error("bug"), &seen, navigator))),
                 std::runtime_error);
    EXPECT_EQ(dialogs(), 0u) << "the dialog closes before the failure passes on";
}
