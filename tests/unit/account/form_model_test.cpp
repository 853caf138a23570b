// The form frames' state without a screen: input rules, the primary action's contract and
// the send link's countdown.
#include "app/dialog_host.h"
#include "controllers/account/account_forms.h"
#include "controllers/common/vcode_form_model.h"
#include "core/navigator.h"
#include "core/registry.h"
#include "core/route_names.h"
#include "http/transport_error.h"
#include "models/jrpc_error.h"
#include "util/messenger.h"

#include <QCoroTimer>
#include <gtest/gtest.h>

#include "bare_routes.h"
#include "wait.h"

#include <functional>

using namespace ravo;
using namespace std::chrono_literals;

namespace {

using Outcome = std::function<QCoro::Task<std::optional<QString>>()>;

// Suspends for 5 ms before it answers, so the form is seen with the action still under way.
// nullopt stands for success without a message. The text is taken by value because the coroutine
// frame outlives the call; a reference could dangle by the time the sleep ends.
QCoro::Task<std::optional<QString>> answer(std::optional<QString> text)
{
    co_await QCoro::sleepFor(5ms);
    co_return text;
}
// Throws only after the first suspension, so the refusal reaches the form through the awaited task
// and not out of the call that created it.
QCoro::Task<std::optional<QString>> refuse(qint64 code)
{
    co_await QCoro::sleepFor(5ms);
    throw JrpcError(code);
}
QCoro::Task<std::optional<QString>> dropped()
{
    co_await QCoro::sleepFor(5ms);
    throw http::TransportError::connection(QStringLiteral("refused"));
}
// A std::runtime_error is neither a service refusal nor a transport failure, so it stands for the
// errors that the form must not turn into a message.
QCoro::Task<std::optional<QString>> broken()
{
    co_await QCoro::sleepFor(5ms);
    throw std::runtime_error("a fault of the program");
}

// A code form whose two actions the test decides: an e-mail and a code input.
class TestForm : public ravo::VcodeFormModel
{
public:
    // Fields are added in the order they should be tried for focus: with no field asking for it,
    // the first one added gets it. The link's handler only counts, so a test can tell whether a
    // press got through.
    explicit TestForm(Registry &registry) : VcodeFormModel(registry)
    {
        setTitle(QStringLiteral("表單"));
        setPrimaryLabel(QStringLiteral("確定"));
        setLink(QStringLiteral("忘記帳號或密碼？"), [this] { ++linked; });
        email = addField(account::emailSpec());
        code = addCodeField(account::codeSpec());
    }
    int linked = 0;
    FormField *email;
    FormField *code;
    // By default both actions succeed silently. A test swaps in another Outcome before pressing;
    // the form calls whichever one is set at that moment.
    Outcome onAct = [] { return answer(std::nullopt); };
    Outcome onSend = [] { return answer(std::nullopt); };
    int acted = 0;
    bool loadingDuringAction = false;

protected:
    // Not a coroutine itself: the count and the loading flag are taken at once when the form calls
    // it, and only then is the task of onAct handed on. loadingDuringAction therefore shows the
    // state at the start of the action.
    QCoro::Task<std::optional<QString>> act() override
    {
        ++acted;
        loadingDuringAction = loading();
        return onAct();
    }
    QCoro::Task<std::optional<QString>> sendCode() override { return onSend(); }
};

// Holds a form together with the navigator, dialog host and messenger that its messages go
// through. Each test gets a fresh set, and shown collects the messages in the order they appear.
struct FormTest : ::testing::Test
{
    FormTest()
    {
        navigator.replaceAll(routes::login);
        // Hiding a message may signal a change too, so only visible states are recorded. A message
        // with a button is stored as "text|label", which lets one string comparison cover both.
        QObject::connect(&messenger, &Messenger::changed, [this] {
            if (messenger.visible())
                shown << messenger.text() + (messenger.actionLabel().isEmpty() ? QString() : u'|' + messenger.actionLabel());
        });
    }
    void fill(const char *email, const char *code)
    {
        form.email->setText(QString::fromUtf8(email));
        form.code->setText(QString::fromUtf8(code));
    }
    // Polls by sleeping in a nested event loop, so the form's timers and coroutines advance
    // between looks. The limit counts sleeps of 5 ms, 600 of them for 3 s, and not measured time.
    // Running out of it is silent: the caller must check the state afterwards.
    static void waitFor(const std::function<bool()> &done, std::chrono::milliseconds limit = 3s)
    {
        for (auto waited = 0ms; !done() && waited < limit; waited += 5ms)
            test::wait(QCoro::sleepFor(5ms));
    }

    // The order matters: navigator and form take the registry, and host takes the navigator, by
    // the time they are constructed. Destruction runs in reverse, so the form goes first and the
    // registry last.
    Registry registry;
    Navigator navigator{registry, test::bareRouteTable(), routes::startup};
    NavigatorDialogHost host{navigator};
    Messenger messenger{routes::diagnose};
    QStringList shown;
    TestForm form{registry};
};

} // namespace

TEST(AccountRules, AcceptAndRefuseAsTheScreensSay)
{
    const struct
    {
        // The rules are plain functions from text to message, so they are called here without
        // building a form.
        QString (*rule)(const QString &);
        const char *text;
        const char *message; // empty: accepted
    } cases[] = {
        {account::accountRule, "10000001", ""},
        {account::accountRule, "   ", "帳號不能為空"},
        {account::signInPasswordRule, "123456", ""},
        {account::signInPasswordRule, "12345", "密碼不能少於6位"},
        {account::passwordRule, "abcdef", ""},
        {account::passwordRule, "abcde", "密碼至少為6位"},
        {account::emailRule, " demo@ravo.test ", ""},
        {account::emailRule, "a.b+c@mail.example.org", ""},
        {account::emailRule, "demo@ravo", "請輸入有效的電郵地址"},
        {account::emailRule, "demo@@ravo.test", "請輸入有效的電郵地址"},
        {account::emailRule, "de mo@ravo.test", "請輸入有效的電郵地址"},
        {account::emailRule, "demo@ravo..test", "請輸入有效的電郵地址"},
        {account::emailRule, "", "請輸入有效的電郵地址"},
        {account::codeRule, " 123456 ", ""},
        {account::codeRule, "12345", "請輸入有效的驗證碼"},
        {account::codeRule, "1234567", "請輸入有效的驗證碼"},
        {account::codeRule, "12a456", "請輸入有效的驗證碼"},
        {account::codeRule, "１２３４５６", "請輸入有效的驗證碼"},
        {account::orderNumberRule, "RV2024", ""},
        {account::orderNumberRule, "  RV202  ", "請輸入有效的訂單號碼"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.rule(QString::fromUtf8(c.text)), QString::fromUtf8(c.message)) << c.text;
}

TEST_F(FormTest, ThePrimaryButtonFollowsTheRulesWithoutAPress)
{
    // Untouched code inputs do not count until the first edit.
    EXPECT_TRUE(form.codeValid());
    // codeValid() has just been true, so the missing e-mail alone keeps the button off here.
    EXPECT_FALSE(form.primaryEnabled()) << "no e-mail yet";
    form.email->setText(QStringLiteral("demo@ravo.test"));
    EXPECT_TRUE(form.firstGroupValid());
    EXPECT_FALSE(form.codeValid()) << "any edit checks the code too";
    EXPECT_FALSE(form.primaryEnabled());
    form.code->setText(QStringLiteral("12"));
    EXPECT_FALSE(form.primaryEnabled());
    EXPECT_TRUE(form.code->errorText().isEmpty()) << "messages wait for a press";
    form.code->setText(QStringLiteral("123456"));
    EXPECT_TRUE(form.primaryEnabled());
    // The code is still the accepted "123456", so the button can only go off because of the cut
    // address.
    form.email->setText(QStringLiteral("demo@"));
    EXPECT_FALSE(form.primaryEnabled());
}

TEST_F(FormTest, APressShowsEveryMessageAndActsOnlyWhenAllAreAccepted)
{
    // Setting an empty code leaves that input invalid while the e-mail is accepted, so the press
    // must stop at the code and never reach act().
    fill("demo@ravo.test", "");
    test::wait(form.press());
    EXPECT_EQ(form.acted, 0);
    EXPECT_EQ(form.code->errorText(), QStringLiteral("請輸入有效的驗證碼"));
    // Once shown, each edit checks again.
    form.code->setText(QStringLiteral("1234"));
    // Four digits are still too few, so the second check gives the same message; the six digits
    // that follow clear it without another press.
    EXPECT_EQ(form.code->errorText(), QStringLiteral("請輸入有效的驗證碼"));
    form.code->setText(QStringLiteral("123456"));
    EXPECT_TRUE(form.code->errorText().isEmpty());
    test::wait(form.press());
    EXPECT_EQ(form.acted, 1);
    EXPECT_TRUE(form.loadingDuringAction);
}

// One form runs through all the cases in turn, so a loading flag or a text left over from one case
// would also disturb the next.
TEST_F(FormTest, EveryOutcomeOfTheActionEndsInOneMessageWithLoadingClearedAndTextKept)
{
    const struct
    {
        const char *name;
        Outcome action;
        QStringList messages;
    } cases[] = {
        {"success", [] { return answer(std::nullopt); }, {}},
        {"screen's text", [] { return answer(QStringLiteral("帳號或密碼錯誤")); }, {QStringLiteral("帳號或密碼錯誤")}},
        {"service refusal", [] { return refuse(-500); }, {QStringLiteral("服務錯誤，請稍候再試")}},
        {"other refusal", [] { return refuse(-403); }, {QStringLiteral("服務錯誤，請稍候再試")}},
        {"transport", [] { return dropped(); }, {QStringLiteral("網路錯誤, 請檢查網路或稍候再試|診斷")}},
    };
    for (const auto &c : cases) {
        // shown gathers over the whole test; without clearing it, each case would be compared with
        // the messages of those before it too.
        shown.clear();
        fill("demo@ravo.test", "123456");
        form.onAct = c.action;
        test::wait(form.press());
        // Compares the whole list, so a message shown twice fails as well as a missing one. Both
        // refusal codes, -500 and -403, give the same general text; only the transport failure
        // adds a button.
        EXPECT_EQ(shown, c.messages) << c.name;
        EXPECT_FALSE(form.loading()) << c.name;
        EXPECT_EQ(form.email->text(), QStringLiteral("demo@ravo.test")) << c.name;
        EXPECT_EQ(form.code->text(), QStringLiteral("123456")) << c.name;
    }
}

TEST_F(FormTest, AFaultOfTheProgramPassesOnAfterLoadingEnds)
{
    fill("demo@ravo.test", "123456");
    form.onAct = [] { return broken(); };
    // test::wait rethrows what the task threw, so this shows that press() lets the error through.
    // Loading must still have ended, or the form would stay locked.
    EXPECT_THROW(test::wait(form.press()), std::runtime_error);
    EXPECT_FALSE(form.loading());
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(FormTest, WhileLoadingNothingElseActs)
{
    fill("demo@ravo.test", "123456");
    // The inner lambda is a coroutine whose closure is a temporary, gone once the call returns,
    // while the coroutine sleeps on for 100 ms. It must capture nothing, since a capture would be
    // read from the dead closure.
    form.onAct = [] { return [] () -> QCoro::Task<std::optional<QString>> {
        co_await QCoro::sleepFor(100ms);
        co_return std::nullopt;
    }(); };
    // The action is started without waiting for it, so the lines below run while it is still
    // asleep.
    form.submit();
    // Stops the test if loading has not begun, as every refusal checked below would then mean
    // nothing.
    ASSERT_TRUE(form.loading());
    EXPECT_FALSE(form.primaryEnabled());
    EXPECT_FALSE(form.editable());
    EXPECT_FALSE(form.sendActive());
    form.submit();
    form.pressLink();
    test::wait(form.pressSend());
    EXPECT_EQ(form.sendLabel(), VcodeFormModel::sendText) << "no send while loading";
    EXPECT_EQ(form.linked, 0) << "no link while loading";
    waitFor([&] { return !form.loading(); });
    // Two submits were made but only the first counted; the second fell within loading and was
    // dropped, not queued.
    EXPECT_EQ(form.acted, 1);
    form.pressLink();
    EXPECT_EQ(form.linked, 1);
}

TEST_F(FormTest, TheSendLinkCountsDownFromSixtyThenOffersASecondSend)
{
    // A small step lets all sixty counts pass well within the 20 s given to waitFor below.
    form.setCountdownStep(10);
    EXPECT_FALSE(form.sendActive()) << "no address yet";
    form.email->setText(QStringLiteral("demo@ravo.test"));
    ASSERT_TRUE(form.sendActive());
    EXPECT_EQ(form.sendLabel(), QStringLiteral("發送驗證碼"));

    int focusRequests = 0;
    QObject::connect(&form, &VcodeFormModel::codeFocusRequested, [&] { ++focusRequests; });
    QStringList labels;
    // The signal may come without a new label, so repeats in a row are skipped and the list holds
    // one entry for each label seen.
    QObject::connect(&form, &VcodeFormModel::sendStateChanged, [&] {
        if (labels.isEmpty() || labels.last() != form.sendLabel())
            labels << form.sendLabel();
    });
    test::wait(form.pressSend());
    EXPECT_EQ(focusRequests, 1);
    EXPECT_EQ(labels.value(0), QStringLiteral("60s")) << "60 at once";
    EXPECT_FALSE(form.sendActive());
    waitFor([&] { return form.remainingSeconds() == 0; }, 20s);
    // Sixty labels from "60s" down to "1s" and then the offer to send again make 61. Entry n reads
    // 60 - n seconds, so entry 59 is "1s".
    EXPECT_EQ(labels.size(), 61) << labels.join(' ').toStdString();
    EXPECT_EQ(labels.value(59), QStringLiteral("1s"));
    EXPECT_EQ(labels.last(), QStringLiteral("再次發送"));
    EXPECT_TRUE(form.sendActive());
    EXPECT_TRUE(shown.isEmpty());
}

// A text in answer means the service did not send a code, so the link is free again at once. A
// thrown failure leaves that open, and the countdown keeps its course.
TEST_F(FormTest, ASendAnsweredWithATextEndsTheCountdownAFailureDoesNot)
{
    // A long step holds the label at "60s" while the short send finishes, so the checks below do
    // not race the countdown.
    form.setCountdownStep(1000);
    form.email->setText(QStringLiteral("demo@ravo.test"));
    form.onSend = [] { return answer(QStringLiteral("發送過於頻繁")); };
    test::wait(form.pressSend());
    EXPECT_EQ(shown, QStringList{QStringLiteral("發送過於頻繁")});
    EXPECT_EQ(form.sendLabel(), QStringLiteral("再次發送"));
    EXPECT_TRUE(form.sendActive());

    // Each lambda has its own type, so both are wrapped in Outcome to form one list. pressSend()
    // must swallow these errors: test::wait would otherwise rethrow them here.
    for (Outcome failing : {Outcome([] { return dropped(); }), Outcome([] { return refuse(-500); })}) {
        shown.clear();
        form.onSend = failing;
        test::wait(form.pressSend());
        EXPECT_TRUE(shown.isEmpty()) << "a failed send shows nothing";
        EXPECT_EQ(form.sendLabel(), QStringLiteral("60s")) << "and the countdown runs on";
        // Runs the countdown out quickly so that the link is active for the next failing send,
        // then goes back to the long step for its checks.
        form.setCountdownStep(1);
        waitFor([&] { return form.sendActive(); });
        form.setCountdownStep(1000);
    }
}

TEST_F(FormTest, TheFirstInputTakesTheFocusUnlessAnotherAsks)
{
    EXPECT_TRUE(form.email->autoFocus());
    EXPECT_FALSE(form.code->autoFocus());

    // Neither the order of the fields nor the default decides here: the second field asks for the
    // focus in its spec, and the first must then give it up.
    struct Asking : FormModel
    {
        explicit Asking(Registry &registry) : FormModel(registry)
        {
            first = addField({.label = QStringLiteral("帳號")});
            second = addField({.label = QStringLiteral("密碼"), .autoFocus = true});
        }
        QCoro::Task<std::optional<QString>> act() override { return answer(std::nullopt); }
        FormField *first;
        FormField *second;
    } asking(registry);
    EXPECT_FALSE(asking.first->autoFocus());
    EXPECT_TRUE(asking.second->autoFocus());
}

TEST(AccountRefusals, ListedCodesGetTheirTextOthersPassOn)
{
    // Only -401 and -404 are listed. -404 gives its text; -403 is rethrown as the same kind of
    // error, and so is a transport failure, which has no code to look up.
    const account::Refusals texts{{-401, QStringLiteral("帳號或密碼錯誤")}, {-404, QStringLiteral("訂單不存在")}};
    EXPECT_EQ(account::refusalText(std::make_exception_ptr(JrpcError(-404)), texts), QStringLiteral("訂單不存在"));
    EXPECT_THROW(account::refusalText(std::make_exception_ptr(JrpcError(-403)), texts), JrpcError);
    EXPECT_THROW(account::refusalText(std::make_exception_ptr(http::TransportError::connection({})), texts),
                 http::TransportError);
}
