// A new user's road through the product, from the screen: the RavoVPN window started as the
// program starts it (helper installation, plug-ins, App), against the service emulator with its
// shadowsocks nodes, the real proxy engine over the Linux stand-ins. Register with one tap,
// press the button, fetch through the tunnel with curl, change node while connected, press again
// and the system proxy is off.
#include "screen.h"

#include "core/navigator.h"
#include "host_app.h"
#include "platform/qt_facilities.h"
#include "service_process.h"
#include "services/setting_service.h"
#include "services/vpn_service.h"
#include "standin_resources.h"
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
using ravo::e2e::Screen;

namespace {

// Generous: a loaded two-core machine connects in seconds, not the half second it takes idle.
constexpr int kScreenTimeout = 30'000;
constexpr int kConnectTimeout = 60'000;
constexpr qint64 kPageBytes = 1'048'576;

// Settings, data, cache and state of the app go to the run's own folder.
struct PrivateHome
{
    explicit PrivateHome(const QString &root)
    {
        for (const char *name : {"CONFIG", "DATA", "CACHE", "STATE"})
            qputenv(QByteArray("XDG_") + name + "_HOME", (root + u'/' + QString::fromLatin1(name).toLower()).toUtf8());
    }
};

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
    }

    bool shows(const QString &objectName, const QString &text = {}) const
    {
        return screen->find(objectName, text) != nullptr;
    }
    bool waitFor(const QString &objectName, const QString &text = {}, int timeout = kScreenTimeout)
    {
        return Screen::waitUntil([&] { return shows(objectName, text); }, timeout);
    }
    void click(const QString &objectName, const QString &text = {})
    {
        QQuickItem *item = screen->find(objectName, text);
        ASSERT_NE(item, nullptr) << objectName.toStdString() << " is not shown";
        screen->click(item);
    }
    // The route on top, for failure messages.
    std::string route() const { return host->registry().get<Navigator>().currentName().value_or(QString()).toStdString(); }
    QString connectState() const { return screen->text(QStringLiteral("stateText")); }

    // Presses the connect button and waits for "已連線"; the time it took in ms, or -1.
    qint64 pressToConnect()
    {
        QQuickItem *button = screen->find(QStringLiteral("connectButton"));
        if (!button)
            return -1;
        screen->settle(button);
        QElapsedTimer timer;
        timer.start();
        screen->clickSettled(button);
        if (!Screen::waitUntil([&] { return connectState() == u"已連線"; }, kConnectTimeout))
            return -1;
        return timer.elapsed();
    }

    QHash<QString, QString> systemProxy() const { return standins.systemProxy(); }

    QTemporaryDir root;
    PrivateHome home{root.path()};
    test::StandinResources standins{root.path()};
    ravo::testing::ServiceProcess service;
    std::unique_ptr<HostApp> host;
    std::optional<Screen> screen;
};

TEST_F(Demo, NewUserRegistersConnectsBrowsesChangesNodeAndDisconnects)
{
    launch();

    // Start-up screen, then the guide: a click on a page moves to the next one, and the
    // third page brings the two buttons.
    ASSERT_TRUE(waitFor(QStringLiteral("guide"))) << "the welcome screen did not come";
    ASSERT_TRUE(Screen::waitUntil(
        [&] {
            if (auto *buttons = screen->find(QStringLiteral("welcomeButtons")); buttons && buttons->opacity() >= 1)
                return true;
            if (auto *guide = screen->find(QStringLiteral("guide")))
                screen->click(guide);
            QTest::qWait(600);
            return false;
        },
        kScreenTimeout))
        << "the guide never showed its buttons";

    // "立即體驗" registers this device; a new account is asked for an inviter code, which it skips.
    click(QStringLiteral("registerButton"), QStringLiteral("立即體驗"));
    ASSERT_TRUE(waitFor(QStringLiteral("skipButton"), QStringLiteral("跳過")))
        << "registration did not reach the inviter-code screen; on top: " << route();
    click(QStringLiteral("skipButton"));

    // The home frame: the connect screen, and the new account's coupons offered once.
    ASSERT_TRUE(waitFor(QStringLiteral("connectButton"))) << "the home frame did not come; on top: " << route();
    ASSERT_TRUE(waitFor({}, QStringLiteral("關閉"))) << "no coupon offer for the new account";
    click({}, QStringLiteral("關閉"));
    ASSERT_TRUE(Screen::waitUntil([&] { return !shows({}, QStringLiteral("關閉")); }, kScreenTimeout));
    ASSERT_TRUE(Screen::waitUntil([&] { return connectState() == u"點擊連線"; }, kScreenTimeout));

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
    click(QStringLiteral("nodeButton"));
    ASSERT_TRUE(waitFor(QStringLiteral("nodeTile"))) << "the nodes screen did not come; on top: " << route();
    QQuickItem *other = nullptr;
    ASSERT_TRUE(Screen::waitUntil(
        [&] {
            const auto tiles = screen->findAll(QStringLiteral("nodeTile"));
            auto it = std::find_if(tiles.begin(), tiles.end(), [](QQuickItem *tile) {
                return tile->property("node").toMap().value("name").toString() == u"香港 01";
            });
            other = it == tiles.end() ? nullptr : *it;
            return other != nullptr;
        },
        kScreenTimeout));
    QStringList seen;
    QElapsedTimer reconnect;
    reconnect.start();
    screen->click(other);
    ASSERT_TRUE(waitFor(QStringLiteral("connectButton"))) << "the nodes screen did not return; on top: " << route();
    ASSERT_TRUE(Screen::waitUntil(
        [&] {
            const QString state = connectState();
            if (seen.isEmpty() || seen.last() != state)
                seen << state;
            return seen.size() > 1 && state == u"已連線";
        },
        kConnectTimeout))
        << "no reconnect; the button went " << seen.join(" > ").toStdString();
    const qint64 reconnectMs = reconnect.elapsed();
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

} // namespace
