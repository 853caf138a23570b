// The emulator's transport with real clients: curl over HTTP/2 and HTTP/1.1, nghttp and
// h2load for many streams on one connection, and the certificate it announces.
#include "curl_client.h"
#include "service_suite.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSslSocket>
#include <QUrl>
#include <gtest/gtest.h>

using namespace ravo::testing;

namespace {

class TransportTest : public ServiceSuite
{
protected:
    static void SetUpTestSuite() { startService({"--quiet"}); }
};


// Runs a command-line tool to its end, for up to a minute. Error output is merged in, so the text
// printed by a failed assertion holds the tool's own complaint. A crash is reported as -1, which
// cannot pass for exit code 0.
QByteArray runTool(const QString &program, const QStringList &arguments, int *exitCode)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    process.waitForFinished(60000);
    *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return process.readAll();
}

// Verification is off because the certificate itself is under examination: the caller compares its
// fingerprint. The result is 40 lowercase hex digits, or empty when the handshake fails, which
// then matches no announced fingerprint.
QByteArray servedCertificateSha1(quint16 port, const QString &serverName)
{
    QSslSocket socket;
    socket.setPeerVerifyMode(QSslSocket::VerifyNone);
    socket.connectToHostEncrypted("127.0.0.1", port, serverName);
    if (!socket.waitForEncrypted(5000))
        return {};
    return socket.peerCertificate().digest(QCryptographicHash::Sha1).toHex();
}

} // namespace

TEST_F(TransportTest, AnnouncesUrlsAndPinsTheCertificateItServes)
{
    // The anchors also rule out a trailing slash, which the tests rely on when they append paths
    // such as "/api/status".
    EXPECT_TRUE(QRegularExpression("^https://127\\.0\\.0\\.1:\\d+$").match(service->baseUrl()).hasMatch());
    EXPECT_TRUE(QRegularExpression("^http://127\\.0\\.0\\.1:\\d+$").match(service->adminUrl()).hasMatch());
    const QUrl secure(service->secureUrl());
    EXPECT_EQ(secure.host(), "api.ravo.test");
    EXPECT_TRUE(QRegularExpression("^/[0-9a-f]{40}$").match(secure.path()).hasMatch()) << secure.path().toStdString();
    // The secure URL's path is a slash and the fingerprint, so mid(1) leaves the bare digits. The
    // connection goes to the loopback address, with the host name passed along for the TLS
    // handshake.
    EXPECT_EQ(servedCertificateSha1(service->port(), "api.ravo.test"), secure.path().mid(1).toLatin1());
}

TEST_F(TransportTest, StatusAnswersOverHttp2AndHttp11)
{
    const QString url = service->baseUrl() + "/api/status";
    const HttpResult h2 = runCurl({"--http2", url});
    // With --http2 curl accepts a fallback to HTTP/1.1, so a status of 200 alone would not prove
    // which protocol was spoken.
    EXPECT_EQ(h2.httpVersion, "2");
    EXPECT_EQ(h2.status, 200);
    EXPECT_EQ(h2.json().value("status").toString(), "ok");

    const HttpResult h1 = runCurl({"--http1.1", url});
    EXPECT_EQ(h1.httpVersion, "1.1");
    EXPECT_EQ(h1.status, 200);

    const HttpResult post = runCurl({"--http2", "-X", "POST", url});
    EXPECT_EQ(post.status, 405);
    for (const QString &protocol : {QStringLiteral("--http2"), QStringLiteral("--http1.1")}) {
        const HttpResult head = runCurl({protocol, "--head", url});
        // curl's own exit code catches a HEAD reply with the right status but a broken transfer,
        // such as one that leaves curl waiting for a body.
        EXPECT_EQ(head.exitCode, 0) << protocol.toStdString();
        EXPECT_EQ(head.status, 200) << protocol.toStdString();
    }
}

TEST_F(TransportTest, RpcCallsWorkOverBothProtocols)
{
    for (const QString &protocol : {QStringLiteral("--http2"), QStringLiteral("--http1.1")}) {
        // -d turns the request into a form POST. The protocol option becomes part of the
        // fingerprint, so the two rounds register as different devices.
        const HttpResult reply = runCurl({protocol, "-d", "fingerprint=transport-" + protocol,
                                          service->baseUrl() + "/api/v1/users/udid"});
        EXPECT_EQ(reply.status, 200) << protocol.toStdString();
        EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(reply.result().toString()).hasMatch())
            << reply.body.toStdString();
    }
}

TEST_F(TransportTest, KeepsTheCertificateAcrossRestarts)
{
    // A second emulator with its own state folder, so the restart does not disturb the one shared
    // by the suite.
    ServiceProcess own;
    ASSERT_TRUE(own.start({"--quiet"})) << own.error().toStdString();
    const QString first = own.secureUrl();
    ASSERT_TRUE(own.restart()) << own.error().toStdString();
    EXPECT_EQ(own.secureUrl(), first);
    EXPECT_NE(first, service->secureUrl()); // another state folder, another certificate
}

TEST_F(TransportTest, ServesManyStreamsOnOneConnection)
{
    int exitCode = 0;
    // -m 64 repeats the request 64 times on the connection, and -s prints a statistics row for
    // each; the test counts the rows with status 200.
    const QByteArray out = runTool("nghttp", {"-n", "-s", "-m", "64", service->baseUrl() + "/api/status"}, &exitCode);
    EXPECT_EQ(exitCode, 0) << out.toStdString();
    EXPECT_EQ(out.count(" 200 "), 64) << out.toStdString();
}

TEST_F(TransportTest, SlowStreamDoesNotHoldBackAFastOne)
{
    ServiceClient client(*service);
    // The fault makes a path of its own slow and leaves /api/status alone. nghttp is given the
    // slow address first, so a server that answered strictly in turn would finish the fast one
    // last.
    ASSERT_EQ(client.admin("POST", "/admin/faults", {{"path", "/api/slow-status"}, {"delay_ms", 800}, {"status", 503}}).status, 200);
    int exitCode = 0;
    const QByteArray out = runTool("nghttp", {"-n", "-s", service->baseUrl() + "/api/slow-status",
                                              service->baseUrl() + "/api/status"}, &exitCode);
    // Removed before the next assertion, which could leave the test and keep the fault in the
    // shared emulator.
    client.admin("DELETE", "/admin/faults");
    ASSERT_EQ(exitCode, 0) << out.toStdString();
    // Statistics rows: id, responseEnd (+N.NNms), requestStart, process, code, size, path.
    const QRegularExpression row("\\+([0-9.]+)(ms|us|s)\\s+\\S+\\s+\\S+\\s+(\\d{3})\\s+\\S+\\s+(\\S+)");
    std::map<QString, double> endMs;
    for (auto it = row.globalMatch(QString::fromUtf8(out)); it.hasNext();) {
        const auto match = it.next();
        // Brings the units to milliseconds: 820us becomes 0.82 and 1.5s becomes 1500.
        const double scale = match.captured(2) == "us" ? 0.001 : match.captured(2) == "s" ? 1000 : 1;
        endMs[match.captured(4)] = match.captured(1).toDouble() * scale;
    }
    ASSERT_EQ(endMs.size(), 2u) << out.toStdString();
    // 100 ms below the delay that was set, to leave room for where nghttp starts its clock.
    EXPECT_GE(endMs["/api/slow-status"], 700);
    EXPECT_LT(endMs["/api/status"], endMs["/api/slow-status"]);
}

TEST_F(TransportTest, H2loadBoundedRunSucceedsOnOneAndOnManyConnections)
{
    // 2000 requests in total either way: at most 10 in flight on a single connection, then up to
    // 64 spread over 16 connections.
    for (const QStringList &shape : {QStringList{"-c", "1", "-m", "10"}, QStringList{"-c", "16", "-m", "4"}}) {
        int exitCode = 0;
        const QByteArray out =
            runTool("h2load", QStringList{"-n", "2000"} + shape + QStringList{service->baseUrl() + "/api/status"}, &exitCode);
        EXPECT_EQ(exitCode, 0) << out.toStdString();
        EXPECT_TRUE(out.contains("2000 succeeded, 0 failed, 0 errored")) << out.toStdString();
        EXPECT_TRUE(out.contains("status codes: 2000 2xx")) << out.toStdString();
    }
}
