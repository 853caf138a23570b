// Nodes that work: ssr:// profiles of the listed nodes, the ping/pong latency probe on
// each node's port, access rules, and traffic through a real ss-local to the node's
// real ss-server.
#include "curl_client.h"
#include "service_suite.h"

#include <QElapsedTimer>
#include <QThread>
#include <QJsonArray>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace ravo::testing;

namespace {

// decode sets valid last, so while it is false main and query may be empty or half filled. Tests
// assert on it before they index main.
struct DecodedProfile
{
    QStringList main; // host, port, protocol, method, obfs, password (decoded)
    QUrlQuery query;
    bool valid = false;
};

// Reads the URL-safe alphabet with or without padding and skips characters outside it. A damaged
// text therefore gives no error here; decode has to notice it by counting parts.
QByteArray unbase64(QByteArray text)
{
    return QByteArray::fromBase64(text, QByteArray::Base64UrlEncoding);
}

// Undoes two layers of base64: one around the whole body, a second around the password alone. With
// made-up values, a body of "h:1:origin:aes-256-gcm:plain:cHc/?duration=60" gives six fields, the
// password "pw" and a query with duration 60.
DecodedProfile decode(const QString &uri)
{
    DecodedProfile profile;
    if (!uri.startsWith("ssr://"))
        return profile;
    const QByteArray body = unbase64(uri.mid(6).toLatin1());
    // Exactly one slash is accepted. The encoded password cannot add another, because the URL-safe
    // alphabet writes "_" in place of "/".
    const QList<QByteArray> halves = body.split('/');
    if (halves.size() != 2)
        return profile;
    for (const QByteArray &field : halves[0].split(':'))
        profile.main.append(QString::fromLatin1(field));
    // A colon inside the host, as in an IPv6 address, would change the count and leave the profile
    // invalid.
    if (profile.main.size() != 6)
        return profile;
    profile.main[5] = QString::fromLatin1(unbase64(profile.main[5].toLatin1()));
    // mid(1) drops the question mark that follows the slash.
    profile.query = QUrlQuery(QString::fromLatin1(halves[1].mid(1)));
    profile.valid = true;
    return profile;
}

struct ProbeAnswer
{
    QList<QByteArray> chunks;
    // Milliseconds from just before the connection attempt to the first bytes; stays -1 when
    // nothing arrives.
    qint64 elapsedMs = -1;
    bool closedByPeer = false;
};

// Sends one ping and collects the reply as it arrives, keeping the pieces apart so that a test can
// tell "pong" from "po" and "ng". A failed connection returns the untouched answer: no chunks, -1
// and not closed.
ProbeAnswer probe(quint16 port)
{
    ProbeAnswer answer;
    QTcpSocket socket;
    QElapsedTimer timer;
    timer.start();
    socket.connectToHost("127.0.0.1", port);
    if (!socket.waitForConnected(2000))
        return answer;
    socket.write("ping");
    // The wait ends both when the peer closes and after three silent seconds. The socket's state,
    // read after the loop, tells the two apart.
    while (socket.waitForReadyRead(3000)) {
        answer.chunks.append(socket.readAll());
        if (answer.elapsedMs < 0)
            answer.elapsedMs = timer.elapsed();
    }
    answer.closedByPeer = socket.state() == QAbstractSocket::UnconnectedState;
    return answer;
}

// Port 0 lets the system pick an unused port. The listener closes on return, which leaves the
// number for ss-local to bind.
quint16 freePort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// The tests share one emulator, so probe settings and traffic counters outlast a test. That is why
// the probe test ends by posting plain settings and the traffic test compares a difference rather
// than a total.
class NodesTest : public ServiceSuite
{
protected:
    static void SetUpTestSuite() { startService({"--quiet"}); }

    // Fetches the list anew on each call. An unlisted id gives an empty object, whose port then
    // reads as 0.
    QJsonObject node(const Identity &who, int id)
    {
        for (const QJsonValue &group : client.call("v2/nodes/list", {}, who).result().toArray()) {
            for (const QJsonValue &item : group.toObject().value("items").toArray()) {
                if (item.toObject().value("id").toInt() == id)
                    return item.toObject();
            }
        }
        return {};
    }

    // The service wants two ids, both sent as strings, and the second is derived from the first:
    // node 1 goes out as node_id "1" with inode_id "1001".
    HttpResult acquire(const Identity &who, int id)
    {
        return client.call("v2/nodes/acquire", {{"node_id", QString::number(id)}, {"inode_id", QString::number(1000 + id)}}, who);
    }

    // Built with the fixture object, which the test framework creates after SetUpTestSuite, so
    // service already points to the emulator.
    ServiceClient client{*service};
};


} // namespace

TEST_F(NodesTest, ListCoversEveryKindOfNode)
{
    const Identity user = client.signUp("nodes-list");
    std::set<int> types;
    bool sawNew = false, sawTrial = false, sawNoIcon = false, sawPortZero = false;
    for (const QJsonValue &group : client.call("v2/nodes/list", {}, user).result().toArray()) {
        EXPECT_FALSE(group.toObject().value("name").toString().isEmpty());
        for (const QJsonValue &item : group.toObject().value("items").toArray()) {
            const QJsonObject n = item.toObject();
            types.insert(n.value("type").toInt());
            sawNew |= n.value("new").toInt() == 1;
            sawTrial |= n.value("planType").toInt() == 4;
            // isNull is false for a missing key, so the list has to carry iconUri as an explicit
            // null.
            sawNoIcon |= n.value("iconUri").isNull();
            sawPortZero |= n.value("port").toInt() == 0;
        }
    }
    // Equality rather than inclusion: an unexpected fifth type fails as well as a missing one.
    EXPECT_EQ(types, (std::set<int>{0, 1, 2, 3}));
    EXPECT_TRUE(sawNew && sawTrial && sawNoIcon && sawPortZero);
    const HttpResult icon = runCurl({"--http2", node(user, 1).value("iconUri").toString()});
    EXPECT_EQ(icon.status, 200);
    EXPECT_TRUE(icon.body.startsWith("\x89PNG"));
}

TEST_F(NodesTest, ProfileIsAnSsrUriForTheNodesOwnPort)
{
    const Identity user = client.signUp("nodes-profile");
    const QJsonObject reply = acquire(user, 1).result().toObject();
    EXPECT_TRUE(reply.value("allowPing").toBool());
    const DecodedProfile profile = decode(reply.value("uri").toString());
    ASSERT_TRUE(profile.valid) << reply.value("uri").toString().toStdString();
    const QJsonObject listed = node(user, 1);
    EXPECT_EQ(profile.main[0], listed.value("address").toString());
    EXPECT_EQ(profile.main[1].toInt(), listed.value("port").toInt());
    EXPECT_EQ(profile.main[2], "origin");
    EXPECT_EQ(profile.main[3], "aes-256-gcm");
    EXPECT_EQ(profile.main[4], "plain");
    EXPECT_FALSE(profile.main[5].isEmpty());
    // Valid as long as the three-day trial.
    const int duration = profile.query.queryItemValue("duration").toInt();
    // In seconds: more than 259140 and at most 259200. The minute of slack covers the time between
    // sign-up and this request.
    EXPECT_GT(duration, 3 * 86400 - 60);
    EXPECT_LE(duration, 3 * 86400);
    EXPECT_FALSE(acquire(user, 6).result().toObject().value("allowPing").toBool());
}

TEST_F(NodesTest, AccessRulesMatchThePlans)
{
    const Identity expiredTrial = client.login("10000002", kDemoPassword, "nodes-expired");
    const Identity pro = client.login("10000001", kDemoPassword, "nodes-pro");
    const Identity usedUp = client.login("10000003", kDemoPassword, "nodes-premium");
    const Identity lite = client.login("10000004", kDemoPassword, "nodes-lite");
    struct Case { const Identity *who; int node; int code; };
    // The cases sit on both sides of each account's limit: pro gets nodes 3 and 4 but not 5,
    // usedUp gets 3 but not 4, lite gets 1 but not 3, and the ended trial is refused even node 1.
    // Node 99 is not listed, hence -404 rather than -403.
    for (const Case &c : {Case{&expiredTrial, 1, -403}, Case{&pro, 3, 0}, Case{&pro, 4, 0}, Case{&pro, 5, -403},
                          Case{&usedUp, 3, 0}, Case{&usedUp, 4, -403}, Case{&lite, 1, 0}, Case{&lite, 3, -403},
                          Case{&pro, 99, -404}}) {
        const HttpResult reply = acquire(*c.who, c.node);
        EXPECT_EQ(reply.errorCode(), c.code) << "node " << c.node << ": " << reply.body.toStdString();
    }
    EXPECT_TRUE(client.call("v2/nodes/recommended", {}, expiredTrial).result().toObject().isEmpty());
    EXPECT_EQ(client.call("v2/nodes/recommended", {}, pro).result().toObject().value("type").toInt(), 0);
}

TEST_F(NodesTest, NodePortAnswersPingWithPongAndCloses)
{
    const Identity user = client.signUp("nodes-probe");
    const int port = node(user, 2).value("port").toInt();
    ASSERT_GT(port, 0);
    const ProbeAnswer plain = probe(quint16(port));
    EXPECT_EQ(plain.chunks, QList<QByteArray>{"pong"});
    EXPECT_TRUE(plain.closedByPeer);

    ServiceClient admin(*service);
    ASSERT_EQ(admin.admin("POST", "/admin/nodes/probe", {{"node_id", 2}, {"delay_ms", 300}}).status, 200);
    const ProbeAnswer slow = probe(quint16(port));
    EXPECT_EQ(slow.chunks, QList<QByteArray>{"pong"});
    // The clock starts before connecting, so connection time can only add to the 300 ms delay.
    EXPECT_GE(slow.elapsedMs, 300);

    ASSERT_EQ(admin.admin("POST", "/admin/nodes/probe", {{"node_id", 2}, {"split", true}}).status, 200);
    EXPECT_EQ(probe(quint16(port)).chunks, (QList<QByteArray>{"po", "ng"}));
    // Sent with neither delay nor split, so that later tests on the shared emulator do not inherit
    // them.
    ASSERT_EQ(admin.admin("POST", "/admin/nodes/probe", {{"node_id", 2}}).status, 200);
    EXPECT_EQ(admin.admin("POST", "/admin/nodes/probe", {{"node_id", 7}}).status, 404); // listed with port 0
}

TEST_F(NodesTest, TrafficFlowsThroughSsLocalAndTheNodesSsServer)
{
    const Identity user = client.signUp("nodes-tunnel");
    ServiceClient admin(*service);
    auto bytesDown = [&admin](int id) {
        return admin.admin("GET", QStringLiteral("/admin/nodes/traffic?node_id=%1").arg(id)).json().value("down_bytes").toDouble();
    };
    // Other tests may already have moved data through node 1, so its counter is read before the
    // transfer and subtracted afterwards.
    const double before = bytesDown(1);
    for (int id : {1, 7}) { // through the node's port, and straight to the tunnel for the port-0 node
        const DecodedProfile profile = decode(acquire(user, id).result().toObject().value("uri").toString());
        ASSERT_TRUE(profile.valid);
        const quint16 socksPort = freePort();
        // Declared inside the loop: if an assertion leaves the test early, the QProcess destructor
        // kills ss-local.
        QProcess local;
        local.start("ss-local", {"-s", profile.main[0], "-p", profile.main[1], "-k", profile.main[5], "-m",
                                 profile.main[3], "-b", "127.0.0.1", "-l", QString::number(socksPort)});
        ASSERT_TRUE(local.waitForStarted(3000));
        HttpResult fetched;
        // waitForStarted covers the launch, not the opening of the SOCKS port. The fetch is
        // therefore repeated up to 20 times with 100 ms before each try, and the first 200 ends
        // the loop.
        for (int attempt = 0; attempt < 20 && fetched.status != 200; ++attempt) {
            QThread::msleep(100);
            fetched = runCurl({"--socks5-hostname", QStringLiteral("127.0.0.1:%1").arg(socksPort),
                               service->adminUrl() + "/files/300000"});
        }
        local.terminate();
        local.waitForFinished(3000);
        EXPECT_EQ(fetched.status, 200) << "node " << id;
        EXPECT_EQ(fetched.body.size(), 300000) << "node " << id;
    }
    // The node's port counts what it relayed (the file and the tunnel's own framing); the
    // port-0 node has no port to count at.
    EXPECT_GE(bytesDown(1) - before, 300000);
    EXPECT_EQ(admin.admin("GET", "/admin/nodes/traffic?node_id=7").status, 404);
}
