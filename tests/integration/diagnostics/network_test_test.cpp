// The network test as the user runs it: ICMP echo through a scripted facility, downloads from
// the service emulator's /files/, the node's profile from the emulator, a connection through
// the real engine on the stand-ins, the international download through the app's proxy (the
// node's port counts the bytes it relayed), and always disconnected at the end.
#include "app_world.h"

#include "controllers/diagnostics/network_test.h"
#include "controllers/frame/main_controller.h"
#include "controllers/diagnostics/network_test_controller.h"
#include "core/navigator.h"
#include "platform/facilities.h"
#include "platform/method_channel.h"
#include "services/platform_channel_service.h"
#include "services/quit_preparations.h"
#include "services/node_service.h"
#include "services/vpn_service.h"
#include "test_facilities.h"
#include "util/messenger.h"
#include "util/spawn.h"
#include "wait.h"

#include <QCoro/QCoroTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

using namespace ravo;
using namespace ravo::testing;
using namespace std::chrono_literals;

namespace {

// Echo answers from a script, one per echo (none: lost); past its end every echo answers
// in 30 ms. Remembers the hosts it was asked to ping.
class ScriptedPing final : public IcmpPing
{
public:
    // The timeout is ignored: a lost echo comes back at once as an empty optional, so losses cost
    // the tests no time.
    QCoro::Task<std::optional<int>> echo(QString host, std::chrono::milliseconds) override
    {
        hosts << host;
        co_return script.isEmpty() ? std::optional<int>(30) : script.takeFirst();
    }
    QList<std::optional<int>> script;
    // Repeats are kept, so the size of this list is the number of echoes sent.
    QStringList hosts;
};

// Lets a test start a task in the background and poll for its end. The flag is held by reference
// and must outlive the task; it stays false if the task throws.
QCoro::Task<> markDone(QCoro::Task<> task, bool &done)
{
    co_await std::move(task);
    done = true;
}

// An HTTP server that announces a large body and sends it a kilobyte every 50 ms.
class TricklingServer
{
public:
    TricklingServer()
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                ++connections;
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    socket->readAll();
                    // At 1 KB every 50 ms, about 20 KB/s, the announced 100,000,000 bytes would
                    // take over an hour. A download from here therefore ends by being cancelled or
                    // cut, not by completing.
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: 100000000\r\n\r\n");
                    // The timer is a child of the socket, so deleting the socket also stops the
                    // writing.
                    auto *timer = new QTimer(socket);
                    QObject::connect(timer, &QTimer::timeout, socket, [socket] { socket->write(QByteArray(1024, 'x')); });
                    timer->start(50);
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
                    // Counts connections that ended, which is how a test sees from the server's
                    // side that a download was really dropped.
                    ++closed;
                    socket->deleteLater();
                });
            }
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/slow").arg(m_server.serverPort()); }
    int connections = 0;
    int closed = 0;

private:
    QTcpServer m_server;
};

// Adds to the app world a scripted ping, a signed-in user and a chosen node, which a full run of
// the network test needs.
class NetworkTestTest : public AppWorld
{
protected:
    void SetUp() override
    {
        AppWorld::SetUp();
        registry.putAs<StandardFolders>(std::make_unique<test::TestFolders>(root.path()));
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("tmp")));
        // The registry owns the ping; the pointer is for scripting it and reading its hosts. It is
        // in place before the services start.
        ping = static_cast<ScriptedPing *>(registry.putAs<IcmpPing>(std::make_unique<ScriptedPing>()));
        startServices();
        // The user is signed in before a node is picked from the list, and the node is made
        // current so that a run can begin without asking for one.
        signIn(QStringLiteral("10000001"));
        node = listedNode(1);
        test::wait(nodes().setCurrent(node));
        // Loopback probes take no time, which reads as no figure: the node's port answers
        // 20 ms late, as a real one far away would.
        ASSERT_EQ(admin().admin("POST", "/admin/nodes/probe", {{"node_id", 1}, {"delay_ms", 20}}).status, 200);
    }
    void TearDown() override
    {
        // Posted without delay_ms, to take the 20 ms delay off the node again while the emulator
        // can still be reached.
        admin().admin("POST", "/admin/nodes/probe", {{"node_id", 1}});
        AppWorld::TearDown();
    }

    std::shared_ptr<NetworkTest> makeTest(QString domesticUrl = {}, NetworkTest::Limits limits = {})
    {
        if (domesticUrl.isEmpty())
            domesticUrl = service->adminUrl() + "/files/4194304";
        return NetworkTest::create(registry, {QStringLiteral("127.0.0.1"), domesticUrl, internationalUrl()}, limits);
    }
    QString internationalUrl() const { return service->adminUrl() + "/files/" + QString::number(internationalBytes); }
    // A running total, so a test has to compare a reading from before with one from after.
    double relayedDown() const
    {
        return admin().admin("GET", "/admin/nodes/traffic?node_id=1").json().value("down_bytes").toDouble();
    }
    // The node's profile as the service hands it out.
    QString profileOf(const models::Node &which) const
    {
        // A separate identity asks for the profile, not the user signed in to the app.
        const Identity who = admin().signUp(QStringLiteral("network-test-profile"));
        const Form form = {{"node_id", QString::number(which.id())}, {"inode_id", QString::number(which.nodeId())}};
        return admin().call("v2/nodes/acquire", form, who).result().toObject().value("uri").toString();
    }
    QStringList reportLines(const NetworkTest &test) const { return test.report().split(u'\n', Qt::SkipEmptyParts); }
    // Returns quietly when the time is up; the expectation after it has to check the condition
    // again.
    static void waitUntil(const std::function<bool()> &done, int ms = 10'000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < ms)
            settle();
    }

    // The size matters to the traffic check, which tells the international file from the domestic
    // one by the bytes the node relayed.
    static constexpr qint64 internationalBytes = 2 * 1024 * 1024;
    ScriptedPing *ping = nullptr;
    models::Node node;
};

TEST_F(NetworkTestTest, TheWholeTestRunsThroughTheNodeAndEndsDisconnected)
{
    // Read before the run, so that earlier traffic through the node is not counted.
    const double relayedBefore = relayedDown();
    const auto test = makeTest();
    test::wait(test->startTest());

    EXPECT_EQ(test->state(), NetworkTest::finished);
    const QStringList lines = reportLines(*test);
    const QStringList patterns = {
        QStringLiteral("^本地網路: 30\\.00ms, 0\\.00%$"), QStringLiteral("^本地網速: \\d+ms, \\d+\\.\\d\\dKB/s$"),
        QStringLiteral("^線路狀態: 30\\.00ms, 0\\.00%$"), QStringLiteral("^線路連線: 成功$"),
        QStringLiteral("^國際網路: \\d+\\.\\d\\dms, 0\\.00%$"), QStringLiteral("^國際網速: \\d+ms, \\d+\\.\\d\\dKB/s$"),
    };
    ASSERT_EQ(lines.size(), patterns.size()) << test->report().toStdString();
    for (qsizetype i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(QRegularExpression(patterns[i]).match(lines[i]).hasMatch()) << lines[i].toStdString();
    // Echo: ten to the domestic host, ten to the node's server.
    ASSERT_EQ(ping->hosts.size(), 20);
    EXPECT_EQ(ping->hosts.count(QStringLiteral("127.0.0.1")), 20) << "the emulator's node serves on loopback";
    // Five grades for six report lines: the connection has a line but no grade. In order they are
    // domestic ping, domestic speed, node ping, international ping and international speed.
    const QList<int> grades = test->grades();
    EXPECT_EQ(grades[0], 3);
    // The speeds depend on the machine, so the test asks just that they were graded; 0 would mean
    // not measured.
    EXPECT_GE(grades[1], 1);
    EXPECT_EQ(grades[2], 3);
    EXPECT_EQ(grades[3], 3) << "the node's port answered every probe in about 10 ms";
    EXPECT_GE(grades[4], 1);

    // The international file came through the tunnel; the domestic one did not (it was
    // fetched before the connection existed).
    EXPECT_GE(relayedDown() - relayedBefore, internationalBytes);
    // The limit is 4 MiB. Had the 4 MiB domestic file also gone through the node, at least 6 MiB
    // would have been relayed.
    EXPECT_LT(relayedDown() - relayedBefore, 2 * internationalBytes);
    settle(); // the engine's last state reaches the service a turn later
    EXPECT_TRUE(vpnStates.contains(int(proxy::ProxyState::connected)));
    EXPECT_TRUE(vpn().isStopped());
    EXPECT_FALSE(QFile::exists(test->temporaryFile()));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
}

TEST_F(NetworkTestTest, WithoutPingAllowedTheNodeIsNotPingedAndOneLostEchoIsFair)
{
    // The service's profile, told not to be pinged.
    const QString uri = profileOf(node);
    ASSERT_FALSE(uri.isEmpty());
    rewriter->path = QStringLiteral("/nodes/acquire");
    // The profile address has to be included, because this object stands in for the service's
    // result and the test still connects with it.
    rewriter->result = QJsonObject{{"uri", uri}, {"allowPing", false}};
    // Ten entries for the ten domestic echoes. The nine answers average 30 ms, and the lost one
    // makes 10% loss, which lowers the grade from 3 to 2.
    ping->script = {30, 30, 30, 30, std::nullopt, 30, 30, 30, 30, 30};

    const auto test = makeTest();
    test::wait(test->startTest());

    EXPECT_EQ(rewriter->rewritten, 1);
    EXPECT_EQ(ping->hosts.size(), 10) << "only the domestic host was pinged";
    EXPECT_TRUE(test->report().startsWith(QStringLiteral("本地網路: 30.00ms, 10.00%\n")));
    EXPECT_FALSE(test->report().contains(QStringLiteral("線路狀態")));
    EXPECT_TRUE(test->report().contains(QStringLiteral("線路連線: 成功\n")));
    EXPECT_EQ(test->grades()[0], 2);
    // The node step still gets a 3 although nothing was pinged and the report has no line for it.
    EXPECT_EQ(test->grades()[2], 3);
    EXPECT_EQ(test->state(), NetworkTest::finished);
    settle();
    EXPECT_TRUE(vpn().isStopped());
}

TEST_F(NetworkTestTest, CancellingDuringTheDomesticDownloadStopsAtOnceWithoutConnecting)
{
    TricklingServer slow;
    const auto test = makeTest(slow.url());
    NetworkTestController controller(registry, test);
    // Not awaited, because the download would hold up the test. The connection count then shows
    // that the pings are over and the download has begun.
    spawn(test->startTest());
    waitUntil([&] { return slow.connections > 0; });
    ASSERT_EQ(slow.connections, 1);
    EXPECT_EQ(controller.buttonText(), QStringLiteral("取消檢測"));

    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(controller.interceptBack()) << "leaving while it runs cancels first";
    EXPECT_EQ(test->state(), NetworkTest::cancelling);
    EXPECT_TRUE(controller.buttonBusy());
    EXPECT_EQ(controller.stateText(), QStringLiteral("正在取消.."));
    waitUntil([&] { return test->state() == NetworkTest::cancelled; });
    EXPECT_EQ(test->state(), NetworkTest::cancelled);
    EXPECT_LT(clock.elapsed(), 2000) << "the download stopped at once";
    // The server hears of the closed connection through its own socket, possibly after the test
    // already reports cancelled, so this is a separate wait.
    waitUntil([&] { return slow.closed > 0; }, 2000);
    EXPECT_EQ(slow.closed, 1);

    // The ping step had finished before the cancel and keeps its 3; the interrupted download gets
    // neither a grade nor a report line.
    EXPECT_EQ(test->grades(), QList<int>({3, 0, 0, 0, 0})) << "what was measured stays";
    EXPECT_EQ(test->report(), QStringLiteral("本地網路: 30.00ms, 0.00%\n"));
    EXPECT_TRUE(vpnStates.isEmpty()) << "the engine was never asked to connect";
    EXPECT_EQ(controller.buttonText(), QStringLiteral("重新檢測"));
    EXPECT_FALSE(controller.interceptBack());
}

TEST_F(NetworkTestTest, ADownloadStillRunningAtTheCutIsMeasuredAsFarAsItGot)
{
    TricklingServer slow;
    NetworkTest::Limits limits;
    // In 600 ms about twelve chunks of 1 KB arrive, so the cut is certain to come long before the
    // body is complete.
    limits.downloadCut = 600ms;
    const auto test = makeTest(slow.url(), limits);
    test::wait(test->startTest());

    // About 20 KB/s until the cut: poor, and the test goes on to the node.
    const QStringList lines = reportLines(*test);
    ASSERT_GE(lines.size(), 2) << test->report().toStdString();
    const auto match = QRegularExpression(QStringLiteral("^本地網速: (\\d+)ms, (\\d+\\.\\d\\d)KB/s$")).match(lines[1]);
    ASSERT_TRUE(match.hasMatch()) << lines[1].toStdString();
    // The time can't be shorter than the cut; the upper bound leaves room for a slow machine. A
    // speed above zero proves that the partial bytes were counted.
    EXPECT_GE(match.captured(1).toInt(), 600);
    EXPECT_LT(match.captured(1).toInt(), 3000);
    EXPECT_GT(match.captured(2).toDouble(), 0);
    EXPECT_EQ(test->grades()[1], 1);
    EXPECT_TRUE(test->report().contains(QStringLiteral("線路連線: 成功\n")));
    EXPECT_EQ(test->state(), NetworkTest::finished);
}

TEST_F(NetworkTestTest, StartingWhileConnectedAsksAndDecliningKeepsTheConnection)
{
    const QString uri = profileOf(node);
    ASSERT_TRUE(test::wait(vpn().prepare()));
    ASSERT_TRUE(test::wait(vpn().connect(uri, proxy::ProxyMode::all)));
    // A true result from connect is not taken as connected yet; the state is waited for, since the
    // dialog depends on it.
    waitUntil([&] { return vpn().isConnected(); });
    ASSERT_TRUE(vpn().isConnected());

    const auto test = makeTest();
    bool done = false;
    // startTest waits for the user's answer, so it runs in the background while the test finds the
    // dialog and answers it.
    spawn(markDone(test->startTest(), done));
    waitUntil([&] { return routeName() == QStringLiteral("斷開線路連線"); });
    auto *dialog = qobject_cast<AlertDialogModel *>(navigator().current()->payload());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->text(), QStringLiteral("網路檢測需要斷開已連線的線路"));
    EXPECT_EQ(dialog->okLabel(), QStringLiteral("斷開"));
    dialog->cancel();
    waitUntil([&] { return done; });

    EXPECT_TRUE(done);
    EXPECT_TRUE(vpn().isConnected());
    // Idle and not cancelled: declining comes before the first step, so there are no grades and no
    // echo was sent.
    EXPECT_EQ(test->state(), NetworkTest::idle);
    EXPECT_EQ(test->grades(), QList<int>({0, 0, 0, 0, 0}));
    EXPECT_TRUE(ping->hosts.isEmpty());
}

TEST_F(NetworkTestTest, TheButtonAsksForANodeWhileNoneIsChosen)
{
    // With no current node the controller still shows a node line, for the smart line, but the
    // button leads to the node list and starts nothing.
    test::wait(nodes().setCurrent(std::nullopt));
    NetworkTestController controller(registry, makeTest());
    EXPECT_FALSE(controller.hasNode());
    EXPECT_EQ(controller.buttonText(), QStringLiteral("請選擇線路"));
    EXPECT_EQ(controller.nodeLine(), QStringLiteral("當前線路：智能線路"));
    controller.press();
    EXPECT_EQ(routeName(), QStringLiteral("/nodes"));
    EXPECT_EQ(controller.test()->state(), NetworkTest::idle);

    // The same controller is used on purpose: its button and node line must follow the new choice
    // without being built again.
    test::wait(nodes().setCurrent(listedNode(4)));
    EXPECT_EQ(controller.buttonText(), QStringLiteral("开始檢測"));
    EXPECT_TRUE(controller.nodeLine().endsWith(QStringLiteral(" [高速]"))) << controller.nodeLine().toStdString();
}

TEST_F(NetworkTestTest, QuittingDuringATestCancelsItBeforeTheAppEnds)
{
    ChannelMessenger channel;
    QStringList hostHeard;
    MethodChannel host(channel, platformChannelName(), ChannelMessenger::Side::Host);
    // Plays the host's side of the channel: it notes the method names and answers with success, so
    // the quit can run to its end without closing the test program.
    host.setMethodCallHandler([&hostHeard](QString method, QVariant) -> QCoro::Task<MethodResult> {
        hostHeard << method;
        co_return MethodResult::success();
    });
    registry.put(std::make_unique<PlatformChannelService>(channel));
    registry.put(std::make_unique<QuitPreparations>());
    MainController main(registry);

    TricklingServer slow;
    const auto test = makeTest(slow.url());
    // The controller is put in the registry, unlike in the other tests, and the quit preparations
    // are there before it.
    registry.put(std::make_unique<NetworkTestController>(registry, test));
    spawn(test->startTest());
    waitUntil([&] { return slow.connections > 0; });
    ASSERT_TRUE(test->isRunning());

    // Awaiting tryClose is the point of the test: when it returns, the running download must
    // already have been cancelled, with no further wait here.
    test::wait(main.tryClose());
    EXPECT_EQ(test->state(), NetworkTest::cancelled) << "cancelled, and waited for";
    EXPECT_TRUE(vpn().isStopped());
    EXPECT_EQ(hostHeard, QStringList({QStringLiteral("terminate")})) << "disconnected, so no question";
    // The registry outlives this test body, but the channel is a local that the platform service
    // was built on, so these are removed before it goes.
    registry.remove<NetworkTestController>();
    registry.remove<PlatformChannelService>();
    registry.remove<QuitPreparations>();
}

} // namespace
