// A new user's road through the product, from the screen: the RavoVPN window started as the
// program starts it (helper installation, plug-ins, App), against the service emulator with its
// shadowsocks nodes, the real proxy engine over the Linux stand-ins. Register with one tap,
// press the button, fetch through the tunnel with curl, change node while connected, press again
// and the system proxy is off.
#include "private_home.h"
#include "road.h"
#include "screen.h"

#include "controllers/shop/pay_controller.h"
#include "core/navigator.h"
#include "curl_client.h"
#include "host_app.h"
#include "platform/qt_facilities.h"
#include "service_process.h"
#include "services/setting_service.h"
#include "services/vpn_service.h"
#include "standin_resources.h"
#include "util/app_info.h"
#include "util/spawn.h"
#include "wait.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

using namespace ravo;
using ravo::e2e::kConnectTimeout;
using ravo::e2e::kScreenTimeout;
using ravo::e2e::PrivateHome;
using ravo::e2e::Road;
using ravo::e2e::Screen;

namespace {

constexpr qint64 kPageBytes = 1'048'576;

struct Fetch
{
    int exitCode = -1;
    QByteArray body;
};

// curl through the app's HTTP proxy. The proxy runs on this thread: wait with the loop running.
Fetch fetchThrough(const QString &port, const QString &url)
{
    QProcess curl;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"no_proxy", "NO_PROXY", "http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
        env.remove(QLatin1String(name));
    curl.setProcessEnvironment(env);
    curl.start(QStringLiteral("curl"), {"-s", "--max-time", "30", "-x", "http://127.0.0.1:" + port, url});
    Screen::waitUntil([&] { return curl.state() == QProcess::NotRunning; }, 40'000);
    if (curl.state() != QProcess::NotRunning) {
        curl.kill();
        curl.waitForFinished();
    }
    return {curl.exitStatus() == QProcess::NormalExit ? curl.exitCode() : -1, curl.readAllStandardOutput()};
}

class Demo : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        // Each test is a fresh install: the app details of the process (the device
        // identifier among them) are read again from this test's home.
        AppInfo::instance().fingerprint.clear();
        AppInfo::instance().udid.clear();
        ASSERT_TRUE(service.start({QStringLiteral("--quiet")})) << service.error().toStdString();
        // The app finds the emulator the way the demo script points it there: in its settings.
        auto settings = test::wait(SettingService::init(QtStandardFolders().preferencesFile()));
        test::wait(settings->setString(QStringLiteral("apis"), service.baseUrl()));
        test::wait(settings->setString(QStringLiteral("secure_url"), service.secureUrl()));
    }

    void TearDown() override
    {
        // What the window showed when it went wrong.
        if (host && HasFailure()) {
            const QString picture = QStringLiteral(RAVO_TEST_BINARY_DIR "/tests/e2e/demo/failure.png");
            host->window().grabWindow().save(picture);
            std::printf("the window at the failure: %s\n", qPrintable(picture));
        }
        // A failure half way must not leave a connection (and rv-ss-local) behind.
        if (host) {
            if (auto *vpn = host->registry().find<VpnService>(); vpn && !vpn->isStopped())
                test::wait(vpn->disconnect());
        }
        host.reset();
    }

    void launch()
    {
        host = std::make_unique<HostApp>(standins.folder());
        spawn(host->start(), QStringLiteral("host start"));
        screen.emplace(host->window());
        road.emplace(*screen);
    }

    bool shows(const QString &objectName, const QString &text = {}) const { return road->shows(objectName, text); }
    bool waitFor(const QString &objectName, const QString &text = {}, int timeout = kScreenTimeout)
    {
        return road->waitFor(objectName, text, timeout);
    }
    void click(const QString &objectName, const QString &text = {})
    {
        QQuickItem *item = screen->find(objectName, text);
        ASSERT_NE(item, nullptr) << objectName.toStdString() << " is not shown";
        screen->click(item);
    }
    // The route on top, for failure messages.
    std::string route() const { return host->registry().get<Navigator>().currentName().value_or(QString()).toStdString(); }
    QString connectState() const { return road->connectState(); }
    qint64 pressToConnect() { return road->pressToConnect(); }

    QHash<QString, QString> systemProxy() const { return standins.systemProxy(); }

    // With RAVO_SHOTS set (under Xvfb, QT_QPA_PLATFORM=xcb), the window as it is now.
    void shot(const QString &name) const
    {
        const QString folder = qEnvironmentVariable("RAVO_SHOTS");
        if (folder.isEmpty())
            return;
        QTest::qWait(400);
        host->window().grabWindow().save(folder + u'/' + name + QStringLiteral(".png"));
    }
    // A new coupon offer may come a moment after the home frame: close it when it does.
    void closeCouponOffer()
    {
        if (!waitFor({}, QStringLiteral("關閉"), 5'000))
            return;
        click({}, QStringLiteral("關閉"));
        ASSERT_TRUE(Screen::waitUntil([&] { return !shows({}, QStringLiteral("關閉")); }, kScreenTimeout));
    }
    // The menu's footer button, once the menu has slid out.
    void pressAccountButton(const QString &label)
    {
        click(QStringLiteral("menuButton"));
        ASSERT_TRUE(waitFor(QStringLiteral("accountButton"), label)) << "no " << label.toStdString() << " in the menu";
        // The menu takes taps once it has slid all the way out (its rows stand still meanwhile).
        ASSERT_TRUE(Screen::waitUntil(
            [&] {
                const QQuickItem *menu = screen->find(QStringLiteral("menu"));
                return menu && menu->isEnabled();
            },
            kScreenTimeout));
        click(QStringLiteral("accountButton"), label);
    }

    QTemporaryDir root;
    PrivateHome home{root.path()};
    test::StandinResources standins{root.path()};
    ravo::testing::ServiceProcess service;
    std::unique_ptr<HostApp> host;
    std::optional<Screen> screen;
    std::optional<Road> road;
};

TEST_F(Demo, NewUserRegistersConnectsBrowsesChangesNodeAndDisconnects)
{
    launch();

    // The guide, "立即體驗" (registers this device), "跳過" the inviter code, the coupon offer closed.
    const std::optional<QString> notRegistered = road->registerNewUser();
    ASSERT_FALSE(notRegistered) << notRegistered->toStdString() << "; on top: " << route();

    const qint64 firstConnect = pressToConnect();
    ASSERT_GE(firstConnect, 0) << "not connected; the button reads " << connectState().toStdString();
    const QString firstNode = screen->text(QStringLiteral("nodeName"));

    // The system proxy points at the app (global mode): browse through it.
    auto proxy = systemProxy();
    ASSERT_EQ(proxy.value("web_enabled"), "1");
    const QString page = service.adminUrl() + QStringLiteral("/files/%1").arg(kPageBytes);
    Fetch fetched = fetchThrough(proxy.value("web_port"), page);
    ASSERT_EQ(fetched.exitCode, 0);
    EXPECT_EQ(fetched.body, QByteArray(kPageBytes, 'r'));

    // Another node from the nodes screen while connected: back home, connected through it.
    QStringList seen;
    const qint64 reconnectMs = road->changeNode(QStringLiteral("香港 01"), seen);
    ASSERT_GE(reconnectMs, 0) << "no reconnect through 香港 01; the button went " << seen.join(" > ").toStdString()
                              << "; on top: " << route();
    EXPECT_EQ(screen->text(QStringLiteral("nodeName")), u"香港 01");
    EXPECT_NE(firstNode, u"香港 01");

    proxy = systemProxy();
    ASSERT_EQ(proxy.value("web_enabled"), "1");
    const QString lastPort = proxy.value("web_port");
    fetched = fetchThrough(lastPort, page);
    ASSERT_EQ(fetched.exitCode, 0);
    EXPECT_EQ(fetched.body.size(), kPageBytes);

    // Press again: disconnected, the system proxy off, the listener gone.
    click(QStringLiteral("connectButton"));
    ASSERT_TRUE(Screen::waitUntil([&] { return connectState() == u"點擊連線"; }, kConnectTimeout))
        << "still " << connectState().toStdString();
    proxy = systemProxy();
    EXPECT_EQ(proxy.value("web_enabled"), "0");
    EXPECT_EQ(proxy.value("secureweb_enabled"), "0");
    EXPECT_EQ(proxy.value("socks_enabled"), "0");
    EXPECT_EQ(proxy.value("auto_enabled"), "0");
    EXPECT_NE(fetchThrough(lastPort, page).exitCode, 0);

    // And again, as a user does the next day: connected at each press, off at the next.
    QList<qint64> presses{firstConnect};
    for (int round = 0; round < 2; ++round) {
        const qint64 took = pressToConnect();
        ASSERT_GE(took, 0) << "no connect after a disconnect; the button reads " << connectState().toStdString();
        presses << took;
        click(QStringLiteral("connectButton"));
        ASSERT_TRUE(Screen::waitUntil([&] { return connectState() == u"點擊連線"; }, kConnectTimeout));
        EXPECT_EQ(systemProxy().value("web_enabled"), "0");
    }
    std::sort(presses.begin(), presses.end());
    std::printf("[ e2e ] press to 已連線: median %lld ms of %lld, %lld, %lld; node change to 已連線: %lld ms (%s)\n",
                static_cast<long long>(presses[1]), static_cast<long long>(presses[0]),
                static_cast<long long>(presses[1]), static_cast<long long>(presses[2]),
                static_cast<long long>(reconnectMs), qPrintable(seen.join(QStringLiteral(" > "))));
}

TEST_F(Demo, ReturningUserSignsOutSignsInAgainWithTheAccountNumberAndConnects)
{
    launch();
    const std::optional<QString> notRegistered = road->registerNewUser();
    ASSERT_FALSE(notRegistered) << notRegistered->toStdString() << "; on top: " << route();

    // The new account has no password: the menu offers "切換帳號", which opens the sign-in.
    pressAccountButton(QStringLiteral("切換帳號"));
    ASSERT_TRUE(waitFor(QStringLiteral("formInput1"))) << "no sign-in screen; on top: " << route();
    // The account field offers the account at hand: typed over.
    screen->click(screen->find(QStringLiteral("formInput0")));
    QTest::keyClick(&host->window(), Qt::Key_A, Qt::ControlModifier);
    screen->type(QStringLiteral("10000001"));
    screen->click(screen->find(QStringLiteral("formInput1")));
    screen->type(ravo::testing::kDemoPassword);
    click(QStringLiteral("primaryButton"), QStringLiteral("登錄"));
    ASSERT_TRUE(waitFor(QStringLiteral("connectButton"))) << "not home; on top: " << route();
    EXPECT_EQ(host->registry().get<Navigator>().stack().size(), 1u);
    closeCouponOffer();

    // Signed out ("登出" now that the account has a password): the welcome screen hands a
    // returning user to the sign-in screen with the address filled in and the cursor in the
    // password field; the user signs in with the account number instead.
    pressAccountButton(QStringLiteral("登出"));
    ASSERT_TRUE(waitFor(QStringLiteral("formInput0"), QStringLiteral("demo@ravo.test"))) << "on top: " << route();
    EXPECT_EQ(route(), "/login");
    QQuickItem *password = screen->find(QStringLiteral("formInput1"));
    screen->settle(password);
    auto *passwordField = qvariant_cast<QQuickItem *>(password->property("field"));
    ASSERT_NE(passwordField, nullptr);
    EXPECT_TRUE(passwordField->hasActiveFocus());
    screen->click(screen->find(QStringLiteral("formInput0")));
    QTest::keyClick(&host->window(), Qt::Key_A, Qt::ControlModifier);
    screen->type(QStringLiteral("10000001"));
    screen->click(password);
    screen->type(ravo::testing::kDemoPassword);
    click(QStringLiteral("primaryButton"), QStringLiteral("登錄"));
    ASSERT_TRUE(waitFor(QStringLiteral("connectButton"))) << "not home again; on top: " << route();
    closeCouponOffer();
    ASSERT_TRUE(Screen::waitUntil([&] { return connectState() == u"點擊連線"; }, kScreenTimeout));

    ASSERT_GE(pressToConnect(), 0) << "not connected; the button reads " << connectState().toStdString();
    EXPECT_EQ(systemProxy().value("web_enabled"), "1");
    click(QStringLiteral("connectButton"));
    ASSERT_TRUE(Screen::waitUntil([&] { return connectState() == u"點擊連線"; }, kConnectTimeout));
}

// Pays on the emulator's payment page the way a user's browser does: headless Chromium loads
// it and presses its button. The script's output (the page after paying) or its complaint.
bool payInBrowser(const QString &pageUrl, QString *said)
{
    QProcess browser;
    browser.start(QStringLiteral("python3"), {QStringLiteral(RAVO_TEST_SOURCE_DIR "/tests/support/chromium_press.py"),
                                              pageUrl, QStringLiteral("form button"), QStringLiteral("付款成功")});
    // The app keeps polling meanwhile: wait with the loop running.
    Screen::waitUntil([&] { return browser.state() == QProcess::NotRunning; }, 90'000);
    if (browser.state() != QProcess::NotRunning) {
        browser.kill();
        browser.waitForFinished();
    }
    *said = QString::fromUtf8(browser.readAllStandardOutput() + browser.readAllStandardError());
    return browser.exitStatus() == QProcess::NormalExit && browser.exitCode() == 0;
}

TEST_F(Demo, NewUserBuysAPlanPaysInTheBrowserAndSeesItsPlan)
{
    constexpr auto kPoll = std::chrono::milliseconds(500);
    launch();
    const std::optional<QString> notRegistered = road->registerNewUser();
    ASSERT_FALSE(notRegistered) << notRegistered->toStdString() << "; on top: " << route();
    host->registry().put(std::make_unique<PaymentPolling>(kPoll));

    // Home → the menu's "購買套餐" → the shop; the comparison opens by itself the first time.
    click(QStringLiteral("menuButton"));
    ASSERT_TRUE(waitFor({}, QStringLiteral("購買套餐")));
    ASSERT_TRUE(Screen::waitUntil(
        [&] {
            const QQuickItem *menu = screen->find(QStringLiteral("menu"));
            return menu && menu->isEnabled();
        },
        kScreenTimeout));
    click({}, QStringLiteral("購買套餐"));
    ASSERT_TRUE(waitFor(QStringLiteral("closeCompare"))) << "on top: " << route();
    click(QStringLiteral("closeCompare"));

    // "立即購買" on the quarterly PRO plan (paid by a code to scan), then "支付" in the sheet.
    QQuickItem *buy = nullptr;
    ASSERT_TRUE(Screen::waitUntil(
        [&] {
            for (QQuickItem *button : screen->findAll(QStringLiteral("buyPlan"))) {
                for (QQuickItem *up = button; up; up = up->parentItem()) {
                    if (up->objectName() == u"planCard" && up->property("title").toString().startsWith(u"PRO 季付"))
                        buy = button;
                }
            }
            return buy != nullptr && !screen->find(QStringLiteral("comparePage"));
        },
        kScreenTimeout))
        << "no PRO 季付 card; on top: " << route();
    screen->click(buy);
    ASSERT_TRUE(waitFor(QStringLiteral("pay"), QStringLiteral("支付")));
    click(QStringLiteral("pay"), QStringLiteral("支付"));

    // The payment screen, polling.
    ASSERT_TRUE(waitFor(QStringLiteral("payQrCode"))) << "no payment screen; on top: " << route();
    EXPECT_EQ(screen->text(QStringLiteral("payName")), u"PRO 季付");
    EXPECT_EQ(screen->text(QStringLiteral("payInstruction")), u"請使用微信掃碼支付");
    QObject *pay = host->registry().get<Navigator>().current()->controller();
    ASSERT_NE(pay, nullptr);
    EXPECT_TRUE(pay->property("polling").toBool());

    // The window hidden (its close button hides it) or minimised pauses the app: no polling
    // until it shows again, then one check and the timer again.
    host->window().hide();
    EXPECT_FALSE(pay->property("polling").toBool());
    host->window().show();
    ASSERT_TRUE(Screen::waitUntil([&] { return pay->property("polling").toBool(); }, kScreenTimeout));
    host->window().showMinimized();
    ASSERT_TRUE(Screen::waitUntil([&] { return !pay->property("polling").toBool(); }, kScreenTimeout));
    host->window().showNormal();
    ASSERT_TRUE(Screen::waitUntil([&] { return pay->property("polling").toBool(); }, kScreenTimeout));

    // Paid in the browser on the payment page the service gave (the QR code's address).
    const QVariantMap arguments = host->registry().get<Navigator>().current()->arguments();
    const QString page = arguments.value(QStringLiteral("data")).toString();
    ASSERT_TRUE(page.startsWith(service.adminUrl() + QStringLiteral("/pay?out_trade_no="))) << page.toStdString();
    QString said;
    ASSERT_TRUE(payInBrowser(page, &said)) << said.toStdString();
    QElapsedTimer noticed;
    noticed.start();
    ASSERT_TRUE(waitFor({}, QStringLiteral("支付成功"), 5'000)) << "no 支付成功; on top: " << route();
    const qint64 noticedMs = noticed.elapsed();
    EXPECT_LE(noticedMs, 2 * kPoll.count() + 1'000) << "more than one poll";
    std::printf("[ e2e ] 支付成功 shown %lld ms after the browser that paid closed (polling every %lld ms)\n",
                static_cast<long long>(noticedMs), static_cast<long long>(kPoll.count()));
    EXPECT_FALSE(pay->property("polling").toBool());

    shot(QStringLiteral("pay-paid"));

    // "查看套餐": the user's plans, the new PRO plan among them; back from there is home.
    click({}, QStringLiteral("查看套餐"));
    ASSERT_TRUE(waitFor(QStringLiteral("validity"))) << "no user plans; on top: " << route();
    shot(QStringLiteral("pay-user-plans"));
    EXPECT_EQ(route(), "/personal/plans");
    EXPECT_TRUE(shows({}, QStringLiteral("PRO")));
    // Back is Esc, a shortcut of the active window.
    host->window().requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host->window()));
    QTest::keyClick(&host->window(), Qt::Key_Escape);
    ASSERT_TRUE(waitFor(QStringLiteral("connectButton"))) << "on top: " << route();
    EXPECT_EQ(host->registry().get<Navigator>().stack().size(), 1u);
}

} // namespace
