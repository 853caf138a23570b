// The admin port's fault injection and certificate swap, seen from real clients.
#include "curl_client.h"
#include "service_suite.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QSslSocket>
#include <QUrl>
#include <gtest/gtest.h>

using namespace ravo::testing;

namespace {

// All tests here share one service process, so whatever a test changes is still there for the
// next. Faults are removed after each test; the certificate and the support contacts have to be
// put back by the tests that change them.
class AdminTest : public ServiceSuite
{
protected:
    static void SetUpTestSuite() { startService({"--quiet", "--ss-server", "none"}); }
    void TearDown() override { client.admin("DELETE", "/admin/faults"); }

    HttpResult fault(const QJsonObject &spec) { return client.admin("POST", "/admin/faults", spec); }
    HttpResult config() { return client.call("v1/system/config"); }

    ServiceClient client{*service};
};


// Returns the hex SHA-1 of the certificate the port presents to a new connection. Verification is
// off because the certificate itself is the subject. Without a handshake within 5 seconds the
// result is empty, which cannot equal a real digest.
QByteArray servedSha1(quint16 port)
{
    QSslSocket socket;
    socket.setPeerVerifyMode(QSslSocket::VerifyNone);
    socket.connectToHostEncrypted("127.0.0.1", port, "api.ravo.test");
    return socket.waitForEncrypted(5000) ? socket.peerCertificate().digest(QCryptographicHash::Sha1).toHex() : QByteArray();
}

} // namespace

TEST_F(AdminTest, ErrorStatusWithJsonRpcHtmlOrEmptyBody)
{
    const QString path = "/api/v1/system/config";
    ASSERT_EQ(fault({{"path", path}, {"status", 500}, {"code", -404}, {"message", "找不到"}, {"times", 1}}).status, 200);
    const HttpResult json = config();
    EXPECT_EQ(json.status, 500);
    EXPECT_EQ(json.errorCode(), -404);
    EXPECT_EQ(json.errorMessage(), "找不到");
    EXPECT_EQ(config().status, 200); // used up after one request

    // With no "times" the fault stays until it is deleted: the config call and the helps call
    // below both get 502.
    ASSERT_EQ(fault({{"path", "/api/v1/system/*"}, {"status", 502}, {"body", "html"}}).status, 200);
    const HttpResult html = config();
    EXPECT_EQ(html.status, 502);
    EXPECT_TRUE(html.body.startsWith("<html>"));
    EXPECT_EQ(client.call("v1/system/helps").status, 502); // the prefix matches every system method
    // Removes the wildcard fault, which also covers the config path and could otherwise answer in
    // place of the 503 set next.
    client.admin("DELETE", "/admin/faults");
    ASSERT_EQ(fault({{"path", path}, {"status", 503}, {"body", "empty"}}).status, 200);
    EXPECT_EQ(config().status, 503);
    EXPECT_TRUE(config().body.isEmpty());
}

TEST_F(AdminTest, DelayedAndDroppedReplies)
{
    ASSERT_EQ(fault({{"path", "/api/status"}, {"delay_ms", 600}, {"times", 1}}).status, 200);
    QElapsedTimer timer;
    // Started after the fault is in place, so the time measured is that of the delayed request
    // alone.
    timer.start();
    EXPECT_EQ(runCurl({"--http2", service->baseUrl() + "/api/status"}).status, 200);
    EXPECT_GE(timer.elapsed(), 600);

    // Left without "times" so that one fault serves both protocols in the loop.
    ASSERT_EQ(fault({{"path", "/api/status"}, {"drop", true}}).status, 200);
    for (const QString &protocol : {QStringLiteral("--http2"), QStringLiteral("--http1.1")}) {
        const HttpResult dropped = runCurl({protocol, service->baseUrl() + "/api/status"});
        // A dropped reply gives curl no status line: it exits with an error and the status stays
        // 0.
        EXPECT_NE(dropped.exitCode, 0) << protocol.toStdString();
        EXPECT_EQ(dropped.status, 0) << protocol.toStdString();
    }
}

TEST_F(AdminTest, RejectsFaultsItCannotApply)
{
    // In turn: a path without its leading slash, a fault with no effect named, a status of 42, and
    // a drop that would apply zero times.
    for (const QJsonObject &spec : {QJsonObject{{"path", "api/status"}, {"status", 500}}, QJsonObject{{"path", "/x"}},
                                    QJsonObject{{"path", "/x"}, {"status", 42}}, QJsonObject{{"path", "/x"}, {"drop", true}, {"times", 0}}})
        EXPECT_EQ(fault(spec).status, 400);
    // Sent through curl directly, since client.admin() takes a QJsonObject and so cannot express
    // broken JSON.
    EXPECT_EQ(runCurl({"-d", "{", service->adminUrl() + "/admin/faults"}).status, 400);
    EXPECT_EQ(client.admin("POST", "/admin/nowhere").status, 404);
}

TEST_F(AdminTest, CertificateCanBeSwappedAndRestored)
{
    // The path of the secure URL is the pinned fingerprint; mid(1) drops the slash, so "/ab12"
    // would give "ab12".
    const QByteArray pinned = QUrl(service->secureUrl()).path().mid(1).toLatin1();
    const HttpResult rotated = client.admin("POST", "/admin/certificate/rotate");
    ASSERT_EQ(rotated.status, 200);
    const QByteArray other = rotated.json().value("sha1").toString().toLatin1();
    EXPECT_NE(other, pinned);
    // A new connection must already see the swapped certificate, without a restart of the service.
    EXPECT_EQ(servedSha1(service->port()), other);

    // Also needed by later tests, which share the service and its secure URL.
    ASSERT_EQ(client.admin("POST", "/admin/certificate/restore").status, 200);
    EXPECT_EQ(servedSha1(service->port()), pinned);
}

TEST_F(AdminTest, UnknownUserAndOrderAreReported)
{
    EXPECT_EQ(client.admin("GET", "/admin/user?username=nobody").status, 404);
    EXPECT_EQ(client.admin("POST", "/admin/orders/pay", {{"out_trade_no", "RV0"}}).status, 404);
    // This order exists, so the refusal is a conflict (409) and not the 404 of the unknown number
    // above.
    EXPECT_EQ(client.admin("POST", "/admin/orders/pay", {{"out_trade_no", "RV202404040004"}}).status, 409); // cancelled
    EXPECT_EQ(client.admin("GET", "/admin/email_code?email=none@ravo.test").status, 404);
}

TEST_F(AdminTest, SupportContactsChangeOnlyWhereGiven)
{
    // Kept both for comparison and for putting the contacts back at the end.
    const QJsonObject before = client.call("v1/system/support").result().toObject();
    // An empty email counts as given and clears the value; the two members left out must keep
    // theirs.
    ASSERT_EQ(client.admin("POST", "/admin/support", {{"email", ""}, {"groupUrl", "tg://resolve?domain=ravo"}}).status, 200);
    const QJsonObject after = client.call("v1/system/support").result().toObject();
    EXPECT_EQ(after.value("email").toString(), "");
    EXPECT_EQ(after.value("groupUrl").toString(), "tg://resolve?domain=ravo");
    EXPECT_EQ(after.value("officialUrl"), before.value("officialUrl"));
    EXPECT_EQ(after.value("onlineEnabled"), before.value("onlineEnabled"));

    // Wrong JSON types are refused: a string where a boolean belongs, then a number where a string
    // belongs.
    EXPECT_EQ(client.admin("POST", "/admin/support", {{"onlineEnabled", "yes"}}).status, 400);
    EXPECT_EQ(client.admin("POST", "/admin/support", {{"email", 7}}).status, 400);
    ASSERT_EQ(client.admin("POST", "/admin/support", before).status, 200);
    EXPECT_EQ(client.call("v1/system/support").result().toObject(), before);
}

TEST_F(AdminTest, SupportAnswersTheNewestTicketUnlessTold)
{
    const Identity who = client.login("10000004", kDemoPassword, "admin-test-tickets");
    // Returns the new ticket's id, or 0 when the answer has none. Two failed creations would both
    // give 0 and stop the test at the comparison of the ids below.
    const auto create = [&](const QString &title) {
        const HttpResult made = client.call("v1/tickets/create", {{"type", "1"}, {"title", title}, {"content", "慢"}}, who);
        return made.result().toObject().value("ticketId").toInt();
    };
    const int older = create("舊的");
    const int newer = create("新的");
    ASSERT_GT(newer, older);
    // No ticket_id is given, so the answer must go to the ticket created last: its state becomes 1
    // while the older one stays at 0.
    ASSERT_EQ(client.admin("POST", "/admin/tickets/answer", {{"content", "您好"}}).status, 200);
    // Reads the state as the ticket's owner through the public API, not through the admin port
    // that changed it.
    const auto stateOf = [&](int id) {
        const HttpResult detail = client.call("v1/tickets/tickets_detail", {{"ticket_id", QString::number(id)}}, who);
        return detail.result().toObject().value("ticket").toObject().value("state").toInt();
    };
    EXPECT_EQ(stateOf(newer), 1);
    EXPECT_EQ(stateOf(older), 0);
    // Naming the id reaches the older ticket although a newer one exists.
    ASSERT_EQ(client.admin("POST", "/admin/tickets/answer", {{"ticket_id", older}, {"content", "您好"}}).status, 200);
    EXPECT_EQ(stateOf(older), 1);
    EXPECT_EQ(client.admin("POST", "/admin/tickets/answer", {{"ticket_id", 999999}, {"content", "x"}}).status, 404);
}
