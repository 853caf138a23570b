// The payment and orders controllers against the emulator: a paid order found by the timer,
// by the user's check and on coming back to the foreground; what pause, resume and a lost
// answer do to the timer; the dialogs; which payment addresses are handed to the system;
// the orders by state and paying one of them again.
#include "app_world.h"

#include "controllers/shop/orders_controller.h"
#include "controllers/shop/pay_controller.h"
#include "core/navigator.h"
#include "core/route_names.h"
#include "models/payment.h"
#include "models/plan_type.h"
#include "platform/facilities.h"
#include "rpc/order.h"
#include "services/app_lifecycle.h"
#include "services/links.h"
#include "services/sign_in.h"
#include "services/user_service.h"
#include "superio/transport.h"
#include "util/messenger.h"

#include "qt_printers.h"
#include "wait.h"

#include <QCoro/QCoroTimer>
#include <QJsonObject>
#include <QUuid>

using namespace ravo;
using namespace ravo::testing;
using namespace std::chrono_literals;

namespace {

// Short enough to see several checks in a test, whose waits are multiples of it: four periods are
// 600 ms. Tests that pass 1h instead keep the timer from interfering and ask by hand.
constexpr auto kPoll = 150ms;
constexpr qint64 kProQuarterly = 5; // a plan paid by scanning a code

// Hands every address on, so that only the payment screen's own check decides.
class AcceptingLauncher final : public UrlLauncher
{
public:
    QCoro::Task<bool> canLaunch(QUrl) override { co_return true; }
    QCoro::Task<bool> launch(QUrl url) override
    {
        launched << url.toString();
        co_return true;
    }
    QStringList launched;
};

// Runs the event loop until `done` holds or `limit` passed.
template<class Done>
bool eventually(Done done, std::chrono::milliseconds limit = 10s)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        // The deadline is looked at after the condition has failed, so the condition is tried at
        // least once, whatever the limit.
        if (std::chrono::steady_clock::now() > end)
            return false;
        test::wait(QCoro::sleepFor(20ms));
    }
    return true;
}

class PaymentTest : public AppWorld
{
protected:
    void SetUp() override
    {
        AppWorld::SetUp();
        startServices();
        // Registered under the interface, which is how the controllers can find it; the registry
        // owns it, and the launcher member only borrows it.
        launcher = registry.putAs<UrlLauncher>(std::make_unique<AcceptingLauncher>());
        // Links is built on the launcher, so the launcher has to be in place first.
        registry.put(std::make_unique<Links>(navigator(), *launcher));
        lifecycle = registry.put(std::make_unique<AppLifecycle>());
    }

    // A fresh account (a trial) with a new order for the quarterly PRO plan; the payment
    // screen open over home as the shop leaves it.
    PayFace newOrder()
    {
        signUpNewDevice(QUuid::createUuid().toString(QUuid::WithoutBraces));
        SignIn(registry).enterHome();
        settle();
        const models::Payment payment = test::wait(rpc::OrderProxy(superio::dioOf(registry)).create(kProQuarterly, 0));
        const QVariantMap arguments = PayFace::arguments(payment, QStringLiteral("PRO 季付"), 0);
        spawnOpen(routes::pay, arguments);
        return PayFace::of(arguments);
    }
    void spawnOpen(const QString &route, const QVariantMap &arguments = {})
    {
        auto opened = navigator().open(route, {}, arguments);
        Q_UNUSED(opened);
        settle();
    }
    void payOnService(const QString &tradeNo)
    {
        ASSERT_EQ(admin().admin("POST", "/admin/orders/pay", {{"out_trade_no", tradeNo}}).status, 200);
    }

    QStringList dialogTitles() const
    {
        QStringList titles;
        for (const RouteEntry *entry : navigator().stack()) {
            // Whatever is on the stack and is not a page counts as a dialog. An entry's name
            // doubles as the dialog's title, which is why the tests compare it with the
            // controller's title constants.
            if (entry->kind() != RouteEntry::Kind::Page)
                titles << entry->name();
        }
        return titles;
    }
    QStringList pages() const
    {
        QStringList names;
        for (const RouteEntry *entry : navigator().stack()) {
            if (entry->kind() == RouteEntry::Kind::Page)
                names << entry->name();
        }
        return names;
    }
    AlertDialogModel *topDialog() const
    {
        // Null when the current entry carries no AlertDialogModel, so callers first make sure
        // through shows that the expected dialog is on top.
        return qobject_cast<AlertDialogModel *>(navigator().current()->payload());
    }
    bool shows(const QString &title) const { return navigator().currentName() == title; }

    UrlLauncher *launcher = nullptr;
    AppLifecycle *lifecycle = nullptr;
    // The cast holds because SetUp puts an AcceptingLauncher, and nothing else, behind the
    // interface.
    AcceptingLauncher &accepting() const { return static_cast<AcceptingLauncher &>(*launcher); }
};

TEST_F(PaymentTest, BackgroundChecksStayQuietUntilPaidThenTheCompletedDialogReplacesAnyOther)
{
    const PayFace face = newOrder();
    PayController pay(registry, face, kPoll);
    pay.start();
    EXPECT_TRUE(pay.polling());

    // Several ticks on an unpaid order: no dialog.
    test::wait(QCoro::sleepFor(kPoll * 4));
    EXPECT_EQ(dialogTitles(), QStringList());
    EXPECT_TRUE(pay.polling());

    // The user says it is paid too early.
    pay.checkPaid();
    ASSERT_TRUE(eventually([&] { return shows(PayController::pendingTitle); }));
    EXPECT_TRUE(pay.polling()) << "a user's check leaves the timer running";

    // Nobody asks after this point: the next timer tick has to notice the payment, open the
    // completed dialog and end the polling.
    payOnService(face.outTradeNo);
    ASSERT_TRUE(eventually([&] { return shows(PayController::paidTitle); }));
    EXPECT_EQ(dialogTitles(), QStringList{PayController::paidTitle}) << "the pending dialog was closed";
    EXPECT_FALSE(pay.polling());
    ASSERT_TRUE(user().currentPlan());
    // The account began as a trial, so a PRO plan here can come only from fetching the plans after
    // the payment.
    EXPECT_EQ(user().currentPlan()->type(), models::PlanType::pro) << "the plans were fetched again";

    // "查看套餐": the user plans right over home, nothing of the payment left to go back to.
    topDialog()->cancel();
    settle();
    EXPECT_EQ(pages(), (QStringList{routes::home, routes::personalPlans}));
}

TEST_F(PaymentTest, CompletedDialogConfirmLeavesHomeAlone)
{
    const PayFace face = newOrder();
    // With an interval of an hour and no call to start, the explicit check below is the one query
    // that matters.
    PayController pay(registry, face, 1h);
    payOnService(face.outTradeNo);
    // The result says whether the order is paid. The argument says whether an unpaid answer should
    // be shown to the user; a paid one opens the completed dialog even with false.
    EXPECT_TRUE(test::wait(pay.check(false)));
    ASSERT_TRUE(eventually([&] { return shows(PayController::paidTitle); }));
    topDialog()->ok();
    settle();
    // Confirming takes the payment page away along with the dialog, leaving the user on home.
    EXPECT_EQ(pages(), QStringList{routes::home});
}

TEST_F(PaymentTest, PendingDialogLeadsToTheOrdersOverThePayment)
{
    const PayFace face = newOrder();
    PayController pay(registry, face, 1h);
    EXPECT_FALSE(test::wait(pay.check(true)));
    ASSERT_TRUE(eventually([&] { return shows(PayController::pendingTitle); }));
    topDialog()->cancel(); // its one button, "查看訂單"
    settle();
    // The order is still unpaid, so the payment page stays beneath the orders and going back
    // returns to it.
    EXPECT_EQ(pages(), (QStringList{routes::home, routes::pay, routes::personalOrders}));
}

TEST_F(PaymentTest, PauseStopsPollingAndResumeChecksOnceThenPollsOnlyWhileUnpaid)
{
    const PayFace face = newOrder();
    PayController pay(registry, face, kPoll);
    pay.start();

    lifecycle->setForeground(false);
    EXPECT_FALSE(pay.polling());
    lifecycle->setForeground(true);
    // Polling does not restart at once on return: the single check has to come back unpaid first,
    // hence the wait instead of a direct expectation.
    ASSERT_TRUE(eventually([&] { return pay.polling(); })) << "not paid: the timer runs again";
    EXPECT_EQ(dialogTitles(), QStringList()) << "the resume check is a background one";

    // Paid while the app was away: back in the foreground it says so by itself.
    lifecycle->setForeground(false);
    payOnService(face.outTradeNo);
    lifecycle->setForeground(true);
    ASSERT_TRUE(eventually([&] { return shows(PayController::paidTitle); }));
    // Two further periods give a timer that was wrongly restarted after the paid answer the chance
    // to show itself.
    test::wait(QCoro::sleepFor(kPoll * 2));
    EXPECT_FALSE(pay.polling());
}

TEST_F(PaymentTest, LostAnswerOnResumeLeavesTheTimerStoppedAndSaysNothing)
{
    const PayFace face = newOrder();
    PayController pay(registry, face, kPoll);
    pay.start();
    lifecycle->setForeground(false);
    // Counting from here separates messages caused by the resume from those that signing up and
    // opening pages may have left.
    const qsizetype shown = messages.size();

    fault(QStringLiteral("/api/v1/orders/query"), 0, true);
    lifecycle->setForeground(true);
    // Four periods are enough for the failed check to finish and for a restarted timer to become
    // visible. Without an answer the order is neither paid nor known to be unpaid, so the timer
    // stays off.
    test::wait(QCoro::sleepFor(kPoll * 4));
    EXPECT_FALSE(pay.polling());
    EXPECT_EQ(dialogTitles(), QStringList());
    EXPECT_EQ(messages.mid(shown), QStringList());

    // The user can still ask.
    payOnService(face.outTradeNo);
    // The stopped timer does not block a check by hand, which still finds the payment and opens
    // the completed dialog.
    pay.checkPaid();
    EXPECT_TRUE(eventually([&] { return shows(PayController::paidTitle); }));
}

TEST_F(PaymentTest, RefusedQueryCountsAsUnpaid)
{
    signIn(QStringLiteral("10000001"));
    PayFace face;
    // The other fields keep their defaults, since a check needs just the order number.
    face.outTradeNo = QStringLiteral("RV-NO-SUCH-ORDER"); // the service answers -404
    PayController pay(registry, face, 1h);
    EXPECT_FALSE(test::wait(pay.check(false)));
    settle();
    EXPECT_EQ(dialogTitles(), QStringList());
    // The refusal gives the same false as before, but now the user asked, so the pending dialog
    // appears as it would for a real unpaid order.
    EXPECT_FALSE(test::wait(pay.check(true)));
    EXPECT_TRUE(eventually([&] { return shows(PayController::pendingTitle); }));
}

TEST_F(PaymentTest, OnlyWebPagesAndPaymentAppsAreOpened)
{
    // Web addresses and the two payment app schemes must reach the launcher. Local files, script
    // and data addresses, ftp and an empty text must not, although this launcher would accept
    // them.
    const struct
    {
        const char *address;
        bool opened;
    } cases[] = {
        {"https://pay.example.com/order?id=1", true},
        {"http://127.0.0.1:8080/pay?out_trade_no=RV1", true},
        {"alipays://platformapi/startapp?saId=10000007", true},
        {"weixin://wxpay/bizpayurl?pr=abc", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"data:text/html,<script>alert(1)</script>", false},
        {"ftp://files.example.com/pay", false},
        {"", false},
    };
    for (const auto &c : cases) {
        // The launcher is shared by all rounds, so its record is emptied to make the count below
        // belong to this address alone.
        accepting().launched.clear();
        PayFace face;
        face.address = QString::fromUtf8(c.address);
        PayController pay(registry, face, 1h);
        pay.openPayment();
        settle();
        // One launch or none: this also catches an address that is handed over twice.
        EXPECT_EQ(accepting().launched.size(), c.opened ? 1 : 0) << c.address;
    }
}

TEST_F(PaymentTest, PaymentPageOpensOnceOnArrivalACodeDoesNot)
{
    // The arguments as a route would carry them, with a web address in "data" and no "qrData".
    const QVariantMap page{{"name", "PRO 月付"}, {"amount", 1990}, {"paymentChannel", "alipay"}, {"paymentType", "h5"},
                           {"outTradeNo", "RV1"}, {"data", "https://pay.example.com/1"}};
    PayController h5(registry, PayFace::of(page), 1h);
    h5.start();
    settle();
    // The list holds exactly one entry, so start opened the page once, without a call to
    // openPayment.
    EXPECT_EQ(accepting().launched, QStringList{QStringLiteral("https://pay.example.com/1")});
    EXPECT_EQ(h5.qrText(), QStringLiteral("https://pay.example.com/1")) << "no qrData: the address is the code";

    // The copy still has the web address in "data"; changing the type to a code is what keeps it
    // from being opened, and "qrData" now takes precedence as the text of the code.
    QVariantMap code = page;
    code.insert("paymentType", "qrcode");
    code.insert("qrData", "weixin://wxpay/bizpayurl?pr=1");
    accepting().launched.clear();
    PayController scan(registry, PayFace::of(code), 1h);
    scan.start();
    settle();
    EXPECT_EQ(accepting().launched, QStringList());
    EXPECT_EQ(scan.qrText(), QStringLiteral("weixin://wxpay/bizpayurl?pr=1"));
}

TEST(PayFaceTest, InstructionAndAppButtonByTypeAndChannel)
{
    // For "h5" the instruction is the same for every channel here and the button names the
    // channel's app. For "qrcode" the instruction follows the channel and there is no button.
    // "paypal" stands for a channel without wording of its own, which gets the general texts.
    const struct
    {
        const char *type;
        const char *channel;
        const char *instruction;
        const char *appButton;
    } cases[] = {
        {"h5", "wechatpay", "請在瀏覽器或APP中完成支付", "使用微信APP付款"},
        {"h5", "alipay", "請在瀏覽器或APP中完成支付", "使用支付寶APP付款"},
        {"h5", "unionpay", "請在瀏覽器或APP中完成支付", "使用雲閃付APP付款"},
        {"h5", "paypal", "請在瀏覽器或APP中完成支付", "使用APP付款"},
        {"qrcode", "unionpay", "請使用手機PAY、雲閃付或銀行APP掃碼支付", ""},
        {"qrcode", "alipay", "請使用支付寶掃碼支付", ""},
        {"qrcode", "wechatpay", "請使用微信掃碼支付", ""},
        {"qrcode", "paypal", "請掃碼支付", ""},
    };
    for (const auto &c : cases) {
        // Face texts come from type and channel alone, so the order number, name and address are
        // left out and no emulator is needed.
        const PayFace face = PayFace::of(
            {{"paymentType", QString::fromUtf8(c.type)}, {"paymentChannel", QString::fromUtf8(c.channel)}, {"amount", 1990}});
        EXPECT_EQ(face.instruction, QString::fromUtf8(c.instruction)) << c.type << ' ' << c.channel;
        EXPECT_EQ(face.appButtonText, QString::fromUtf8(c.appButton)) << c.type << ' ' << c.channel;
    }
}

// Keeps the fixture of PaymentTest, because paying an order again leads to the payment screen and
// needs the same services.
class OrdersTest : public PaymentTest
{
protected:
    // One state per order in the model's order, repeats included, so that counts and positions can
    // be compared with the model.
    QList<int> states(const OrderListModel &model) const
    {
        QList<int> list;
        for (const models::Order &order : model.orders())
            list << order.state();
        return list;
    }
    // Returns the address of the first match and not a copy, so it must not be used once the
    // model's orders change; null when no order has that state.
    const models::Order *firstIn(const OrderListModel &model, int state) const
    {
        for (const models::Order &order : model.orders()) {
            if (order.state() == state)
                return &order;
        }
        return nullptr;
    }
};

TEST_F(OrdersTest, TabsSplitTheOrdersByState)
{
    signIn(QStringLiteral("10000001"));
    OrdersController orders(registry);
    EXPECT_TRUE(test::wait(orders.load(true)));
    const QList<int> all = states(*orders.all());
    // Every state has to occur among the orders, or the comparisons per tab and the row lookups
    // below would have nothing to look at.
    for (int state : {0, 1, 2, 3, 4})
        EXPECT_TRUE(all.contains(state)) << "the seeded orders have state " << state;
    for (const auto &[model, state] : {std::pair{orders.paid(), 2}, {orders.paying(), 1}, {orders.cancelled(), 3}}) {
        EXPECT_FALSE(model->orders().isEmpty()) << state;
        // Together with the size check this proves the split exact: a tab holds no order of
        // another state, and it holds as many as the full list has of its own.
        EXPECT_EQ(states(*model), QList<int>(model->orders().size(), state));
        EXPECT_EQ(model->orders().size(), all.count(state)) << state;
    }
    // What a card shows: "去支付" only while waiting; a refunded order says so, state 0 nothing.
    const auto row = [&](int state, OrderListModel::Role role) {
        // Model rows follow the order of the list behind states, so the position of the first
        // order with a state is also its row.
        return orders.all()->data(orders.all()->index(int(all.indexOf(state))), role);
    };
    EXPECT_TRUE(row(1, OrderListModel::PayableRole).toBool());
    EXPECT_FALSE(row(2, OrderListModel::PayableRole).toBool());
    EXPECT_EQ(row(4, OrderListModel::StateTextRole).toString(), QStringLiteral("已退款"));
    EXPECT_EQ(row(0, OrderListModel::StateTextRole).toString(), QString());
}

TEST_F(OrdersTest, RepayOpensThePaymentAndRefusalsSayWhy)
{
    signIn(QStringLiteral("10000001"));
    // Puts the orders page on the stack, so that going back from the payment, and a refusal that
    // must not navigate, both end there.
    spawnOpen(routes::personalOrders);
    OrdersController orders(registry);
    test::wait(orders.load(true));
    const models::Order *waiting = firstIn(*orders.all(), 1);
    const models::Order *cancelled = firstIn(*orders.all(), 3);
    // Both pointers are dereferenced below, so the test stops here if the account lacks a waiting
    // or a cancelled order.
    ASSERT_TRUE(waiting && cancelled);

    test::wait(orders.repay(*waiting));
    settle();
    ASSERT_EQ(navigator().currentName(), routes::pay);
    const QVariantMap arguments = navigator().current()->arguments();
    // The payment screen must show the order that was chosen: its name and amount travel in the
    // route's arguments, and a trade number is there for the checks to ask about.
    EXPECT_EQ(arguments.value("name").toString(), waiting->name());
    EXPECT_EQ(arguments.value("amount").toLongLong(), waiting->amount());
    EXPECT_FALSE(arguments.value("outTradeNo").toString().isEmpty());
    navigator().back();

    const qsizetype shown = messages.size();
    // The cancelled order is turned down for its state.
    test::wait(orders.repay(*cancelled));
    // This one is made up: state 1 makes it look payable, but the service has no order 999999, so
    // the refusal is that the order is gone.
    test::wait(orders.repay(models::Order::fromJson(QJsonObject{
        {"id", 999999}, {"name", "gone"}, {"amount", 1}, {"state", 1}, {"type", 1}, {"createdAt", "2024-01-01T00:00:00Z"}})));
    settle();
    // The two refusals must give different reasons, in the order of the calls.
    EXPECT_EQ(messages.mid(shown), (QStringList{OrdersController::notPayableText, OrdersController::orderGoneText}));
    EXPECT_EQ(navigator().currentName(), routes::personalOrders);
}

} // namespace
