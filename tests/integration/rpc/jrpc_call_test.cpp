// The call itself: paths, identity, bodies, failures and the log line.
#include "http/transport_error.h"
#include "models/jrpc_error.h"
#include "qt_printers.h"
#include "rpc/order.h"
#include "rpc/system.h"
#include "rpc/user.h"
#include "rpc_fixture.h"
#include "util/app_info.h"

#include <QJsonArray>
#include <QLoggingCategory>
#include <QUrlQuery>

using namespace ravo;
using namespace ravo::testing;
using rpc::QueryParams;

namespace {

// These tests pin down the request and error format that the calls share, using lastSent() for
// what went out and faults for replies the service wouldn't normally give. Identity comes from two
// shared places, AppInfo and credentials, which the tests set before a call and which end up in
// the query string. Parameters travel as a form body, and a failure surfaces as a JrpcError if
// there was a reply or as a TransportError if there was none.
class JrpcCall : public RpcFixture {};

// Returns the parameters as a list in the order they have in the URL, so comparing two results
// checks the order as well as names and values. Decoding in full lets the expected values be
// written as plain text.
QueryParams queryOf(const http::Request &request)
{
    QueryParams items;
    for (const auto &[name, value] : QUrlQuery(request.url).queryItems(QUrl::FullyDecoded))
        items.append({name, value});
    return items;
}

const QString kForm = QStringLiteral("application/x-www-form-urlencoded");

} // namespace

TEST_F(JrpcCall, IdentityParametersFollowAuthDeviceAndSession)
{
    AppInfo &app = AppInfo::instance();
    app.version = QStringLiteral("2.3.4");
    app.versionCode = QStringLiteral("234");
    app.os = QStringLiteral("macos");
    app.osVersion = QStringLiteral("14.2.1");
    app.vendor = QStringLiteral("Apple");
    app.model = QStringLiteral("Mac14,2");
    app.channel = 7;
    app.channelType = 1;
    const QueryParams common{{"version", "2.3.4"}, {"version_code", "234"}, {"os", "macos"},
                             {"os_version", "14.2.1"}, {"manufacturer", "Apple"}, {"model", "Mac14,2"},
                             {"channel", "7"}, {"channel_type", "1"}};
    const auto session = signIn(QStringLiteral("10000004"));
    // Kept as a copy because the loop below overwrites credentials for each case.
    const rpc::SessionCredentials signedIn = credentials;
    const QString id = QString::number(*session.id);

    const struct {
        const char *what;
        bool auth;
        QString udid;
        rpc::SessionCredentials session;
        QueryParams identity;
    } cases[] = {
        {"auth, no device id, signed out", true, "", {}, {{"udid", "0"}, {"id", "0"}, {"token", "0"}}},
        {"auth, id kept after sign-out", true, "", {42, ""}, {{"udid", "0"}, {"id", "0"}, {"token", "0"}}},
        {"auth, device id, signed in", true, "d00d", signedIn, {{"udid", "d00d"}, {"id", id}, {"token", signedIn.token}}},
        {"no auth, no device id", false, "", signedIn, {}},
        {"no auth, device id", false, "d00d", signedIn, {{"udid", "d00d"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        app.udid = c.udid;
        credentials = c.session;
        // noCache makes sure the call goes out, so lastSent() shows the request of this case and
        // not that of an earlier one.
        run(rpc::RavoModule(dio(), QStringLiteral("system")).call(QStringLiteral("helps"), {.noCache = true}, c.auth));
        EXPECT_EQ(queryOf(lastSent()), common + c.identity);
    }
    // AppInfo is one object for the whole process, so the values set here would otherwise show up
    // in the requests of later tests.
    app = AppInfo();
}

TEST_F(JrpcCall, PathCarriesTheVersionOfTheCallTheModuleOrV1)
{
    signIn(QStringLiteral("10000004"));
    const auto pathOf = [this](QCoro::Task<QJsonValue> call) {
        run(std::move(call));
        return lastSent().url.path();
    };
    EXPECT_EQ(pathOf(rpc::RavoModule(dio(), QStringLiteral("system")).call(QStringLiteral("helps"))), "/api/v1/system/helps");
    EXPECT_EQ(pathOf(rpc::RavoModule(dio(), QStringLiteral("nodes"), QStringLiteral("v2")).call(QStringLiteral("list"))),
              "/api/v2/nodes/list");
    EXPECT_EQ(pathOf(rpc::RavoModule(dio(), QStringLiteral("orders")).call(QStringLiteral("list"), {.ver = QStringLiteral("v2")})),
              "/api/v2/orders/list");

    // a call's version overrides the module's; the service has no v1 node list
    const auto error = failure<JrpcError>(
        rpc::RavoModule(dio(), QStringLiteral("nodes"), QStringLiteral("v2")).call(QStringLiteral("list"), {.ver = QStringLiteral("v1")}));
    // The refused call was still sent, so its path can be checked after the failure.
    EXPECT_EQ(lastSent().url.path(), "/api/v1/nodes/list");
    EXPECT_EQ(error.code(), -404);
}

TEST_F(JrpcCall, BodyIsAFormOnlyWhenParametersAreGiven)
{
    signIn(QStringLiteral("10000004"));

    run(rpc::SystemProxy(dio()).checkVersion());
    EXPECT_TRUE(lastSent().data.isEmpty());
    EXPECT_TRUE(lastSent().headers.isEmpty()) << "no content type and no other header";

    run(rpc::SystemProxy(dio()).ads());
    EXPECT_TRUE(lastSent().data.isEmpty());
    // Compares the complete header list, so any additional header fails too. ads() announces a
    // form although its body is empty, while checkVersion() above sends neither.
    EXPECT_EQ(lastSent().headers.fields(), (QList<http::Headers::Field>{{"content-type", kForm.toUtf8()}}));

    run(rpc::SystemProxy(dio()).websites());
    EXPECT_TRUE(lastSent().data.isEmpty());
    EXPECT_EQ(lastSent().headers.value("content-type"), kForm.toUtf8());

    signIn(QStringLiteral(" 10000004 "));
    EXPECT_EQ(lastSent().data, "username=10000004&password=" + QByteArray(RAVO_SERVICE_DEMO_PASSWORD));
    EXPECT_EQ(lastSent().headers.value("content-type"), kForm.toUtf8());

    EXPECT_EQ(failure<JrpcError>(rpc::OrderProxy(dio()).query(QStringLiteral("RV 0&1"), false)).code(), -404);
    // The escaping matters: a bare & in the order number would end the value after "RV 0" and
    // start another field.
    EXPECT_EQ(lastSent().data, "out_trade_no=RV%200%261&force=false");
}

TEST_F(JrpcCall, FailuresBecomeServiceErrorsOnlyWhenTheServiceAnswered)
{
    const QString path = QStringLiteral("/api/v1/system/helps");
    // Builds a new task on each use, as every reply below needs a request of its own.
    const auto call = [] { return rpc::RavoModule(dio(), QStringLiteral("system")).call(QStringLiteral("helps"), {.noCache = true}); };

    const struct {
        const char *what;
        QJsonObject fault;
        qint64 code;
        std::optional<QString> message;
    } replies[] = {
        {"error object", {{"status", 500}, {"code", -404}, {"message", "沒有這個"}}, -404, QStringLiteral("沒有這個")},
        {"error object on 401", {{"status", 401}, {"code", -401}, {"message", "登錄已失效"}}, -401, QStringLiteral("登錄已失效")},
        {"html page", {{"status", 502}, {"body", "html"}}, -502, std::nullopt},
        {"empty body", {{"status", 503}, {"body", "empty"}}, -503, std::nullopt},
        {"html with 200", {{"status", 200}, {"body", "html"}}, JrpcError::kMalformedReply,
         QStringLiteral("invalid reply: the body is not a JSON object")},
    };
    for (const auto &r : replies) {
        SCOPED_TRACE(r.what);
        QJsonObject once = r.fault;
        // Limits the fault to one request, so that it is spent when the next case sets its own.
        once.insert(QStringLiteral("times"), 1);
        fault(path, once);
        const JrpcError error = failure<JrpcError>(call());
        EXPECT_EQ(error.code(), r.code);
        EXPECT_EQ(error.message(), r.message);
    }

    // no reply at all: the transport's own error, unchanged
    fault(path, {{"drop", true}, {"times", 1}});
    const auto dropped = failure<http::TransportError>(call());
    EXPECT_EQ(dropped.kind(), http::TransportError::Kind::Connection);

    // the service's own refusal
    const JrpcError refused = failure<JrpcError>(rpc::UserProxy(dio()).login(QStringLiteral("10000004"), QStringLiteral("wrong-password")));
    EXPECT_EQ(refused.code(), -401);
    EXPECT_EQ(refused.message(), QStringLiteral("帳號或密碼錯誤"));
    EXPECT_EQ(refused.toString(), QStringLiteral("JrpcError [-401]: 帳號或密碼錯誤"));
    // Without a message the text ends after the code, with no colon left hanging.
    EXPECT_EQ(JrpcError(-502).toString(), QStringLiteral("JrpcError [-502]"));
}

namespace {
// A Qt message handler is a plain function and can't capture a local list, so the test passes its
// list through this pointer. While it is null, captureLog() drops messages.
QStringList *capturedLog = nullptr;
void captureLog(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    if (capturedLog && QLatin1String(context.category) == QLatin1String("ravo.rpc"))
        capturedLog->append(message);
}
} // namespace

TEST_F(JrpcCall, LogLinesNeverShowPasswords)
{
    QStringList log;
    capturedLog = &log;
    QLoggingCategory::setFilterRules(QStringLiteral("ravo.rpc.debug=true"));
    const QtMessageHandler previous = qInstallMessageHandler(captureLog);

    signIn(QStringLiteral("10000004"));
    failure<JrpcError>(rpc::UserProxy(dio()).changePassword(QStringLiteral("new-secret"), QStringLiteral("not-the-password")));

    // The previous handler goes back in before the pointer is cleared, and both happen while the
    // local list still exists.
    qInstallMessageHandler(previous);
    capturedLog = nullptr;
    QLoggingCategory::setFilterRules(QString());

    // value() gives an empty string for an index past the end, so a missing log line fails the
    // comparison instead of reading outside the list.
    EXPECT_EQ(log.value(0), QStringLiteral("[JRPC] call /api/v1/users/login. params={username: 10000004, password: ***} "
                                           "extra={noCache: true}"));
    EXPECT_EQ(log.value(1), QStringLiteral("[JRPC] call /api/v1/users/change_password. "
                                           "params={new_password: ***, password: ***} extra={noCache: true}"));
    EXPECT_EQ(log.value(2), QStringLiteral("[JRPC] call error. reason=密碼錯誤"));
    EXPECT_FALSE(log.join(u'\n').contains(QStringLiteral(RAVO_SERVICE_DEMO_PASSWORD)));
    // "secret" is part of the new password "new-secret", so this catches it even if it were logged
    // in part or in another field.
    EXPECT_FALSE(log.join(u'\n').contains(QStringLiteral("secret")));
}
