// The HTTP client over the QNetworkAccessManager adapter against a real loopback server.
#include "wait.h"
#include "http_test_server.h"

#include "http/body_stream.h"
#include "http/cancel_token.h"
#include "http/client.h"

#include <QCoroTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace ravo;
using namespace ravo::http;
using namespace std::chrono_literals;
using test::HttpRequest;
using test::HttpTestServer;
using test::wait;

namespace {

// Runs a request and returns its error, failing the test if it succeeds.
TransportError failureOf(QCoro::Task<Response> task)
{
    try {
        wait(std::move(task));
    } catch (const TransportError &error) {
        // Returned by value, because the caught exception object does not outlive the handler.
        return error;
    }
    ADD_FAILURE() << "the request succeeded";
    // ADD_FAILURE records the failure but does not leave the function, so the caller still needs a
    // value for its further checks.
    return TransportError(TransportError::Kind::Other, {});
}

// Makes a route handler with a fixed reply; respond adds Content-Length and closes the connection
// after it.
HttpTestServer::Handler answer(int status, QByteArray body,
                               QList<std::pair<QByteArray, QByteArray>> headers = {})
{
    // Captures by value, since the handler is stored in the server's routes and runs after answer
    // has returned. The server keeps its own copy of the closure while it awaits the coroutine, so
    // the captures stay valid.
    return [=](const HttpRequest &, QTcpSocket &socket) -> QCoro::Task<> {
        HttpTestServer::respond(socket, status, body, headers);
        // Nothing is awaited here; co_return is what makes the lambda a coroutine, as Handler
        // requires.
        co_return;
    };
}

class HttpClientTest : public ::testing::Test {
protected:
    // Declared before client, which reads baseUrl() while being built and so needs the port to be
    // bound already. Destruction runs the other way round, so the client goes first.
    HttpTestServer server;
    Client client{Options{.baseUrl = server.baseUrl()}};
};

TEST_F(HttpClientTest, BuildsUrlHeadersAndBodyAndParsesJson)
{
    server.route("/api/echo", answer(200, R"({"result":42})", {{"Content-Type", "application/json"}}));
    // This header belongs to the client and X-Request below to the single call; the server must
    // receive both.
    client.options().headers.set("X-Client", "ravo");

    Response response = wait(client.post(
        "api/echo", formData({{"name", "a b&c"}}),
        {.queryParameters = {{"token", "a+b/c="}}, .headers = {{"X-Request", "1"}},
         .contentType = QStringLiteral("application/x-www-form-urlencoded")}));

    // An assertion that stops the test, because first() on an empty list is not allowed.
    ASSERT_EQ(server.requests().size(), 1);
    const HttpRequest &sent = server.requests().first();
    EXPECT_EQ(sent.method, "POST");
    // The reserved characters of the value must be escaped: + becomes %2B, / becomes %2F and =
    // becomes %3D. A bare + would be read as a space by servers that decode queries as form data.
    EXPECT_EQ(sent.target, "/api/echo?token=a%2Bb%2Fc%3D");
    // The test server stores header names in lower case, hence the spelling of these lookups.
    EXPECT_EQ(sent.headers.value("x-client"), "ravo");
    EXPECT_EQ(sent.headers.value("x-request"), "1");
    EXPECT_EQ(sent.headers.value("content-type"), "application/x-www-form-urlencoded");
    // The space is sent as %20, and & as %26, since a bare & would start a new field.
    EXPECT_EQ(sent.body, "name=a%20b%26c");
    EXPECT_EQ(response.statusCode, 200);
    EXPECT_EQ(response.json.toObject().value("result").toInt(), 42);
    EXPECT_EQ(response.headers.value("content-type"), "application/json");
}

TEST_F(HttpClientTest, NonSuccessStatusIsBadResponseCarryingTheResponse)
{
    server.route("/missing", answer(404, R"({"error":"gone"})", {{"X-Why", "test"}}));

    TransportError error = failureOf(client.get("/missing"));

    EXPECT_EQ(error.kind(), TransportError::Kind::BadResponse);
    // Stops the test if no response is attached, as the lines below dereference it.
    ASSERT_TRUE(error.response());
    EXPECT_EQ(error.response()->statusCode, 404);
    EXPECT_EQ(error.response()->headers.value("x-why"), "test");
    EXPECT_EQ(error.response()->data, R"({"error":"gone"})");
    // The body of an error reply is parsed as JSON too, next to the raw bytes in data.
    EXPECT_EQ(error.response()->json.toObject().value("error").toString(), "gone");
    EXPECT_EQ(error.request().url.path(), "/missing");
}

TEST_F(HttpClientTest, RefusedConnectionIsConnectionError)
{
    quint16 closedPort;
    {
        // Port 0 lets the system pick a free port. The probe's scope then ends, so nothing listens
        // there when the client connects and the connection is refused.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        closedPort = probe.serverPort();
    }
    // A full URL is given because the client's base URL points at the running server.
    TransportError error = failureOf(client.get(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort)));
    EXPECT_EQ(error.kind(), TransportError::Kind::Connection);
}

// Records what it saw and decides by a rule given per test.
class ScriptedInterceptor : public Interceptor {
public:
    // Must be set before the first request: the hooks append through it without a null check. The
    // list belongs to the test and has to outlive the requests.
    QStringList *log = nullptr;
    QString name;
    // The default rules pass everything on, so a test replaces just the hook it is about.
    // Arguments come by non-const reference, which lets a rule change the request, response or
    // error in place.
    std::function<Step(Request &)> request = [](Request &) { return Next{}; };
    std::function<Step(Response &)> response = [](Response &) { return Next{}; };
    std::function<Step(TransportError &)> error = [](TransportError &) { return Next{}; };

    QCoro::Task<Step> onRequest(Request &r) override
    {
        // Logged before the rule decides, so a hook that answers or fails still appears in the
        // log.
        log->append(name + ":request");
        co_return request(r);
    }
    QCoro::Task<Step> onResponse(Response &r) override
    {
        log->append(name + ":response");
        co_return response(r);
    }
    QCoro::Task<Step> onError(TransportError &e) override
    {
        log->append(name + ":error");
        co_return error(e);
    }
};

Response cannedResponse(int status, QByteArray data)
{
    Response response;
    response.statusCode = status;
    response.data = std::move(data);
    return response;
}

TEST_F(HttpClientTest, InterceptorsPassOnAnswerOrFail)
{
    server.route("/ok", answer(200, "served"));
    server.route("/fail", answer(500, "broken"));

    // One row of the table: setup gives a and b their rules, expectedLog lists the hooks in the
    // order they must run, and the request count tells whether the server was reached.
    struct Case {
        const char *name;
        const char *path;
        std::function<void(ScriptedInterceptor &, ScriptedInterceptor &)> setup;
        QStringList expectedLog;
        std::optional<QByteArray> expectedData; // none: expect a failure
        int expectedRequestsAtServer;
    };
    // In each phase a comes before b, for responses and errors as well as for requests. A hook
    // that answers or fails ends the chain on the spot: when a answers in its request hook,
    // neither b nor a response hook runs.
    const QList<Case> cases = {
        {"all pass on", "/ok", [](auto &, auto &) {},
         {"a:request", "b:request", "a:response", "b:response"}, "served", 1},
        {"request hook answers, server untouched", "/ok",
         [](auto &a, auto &) { a.request = [](Request &) { return Step(cannedResponse(200, "cached")); }; },
         {"a:request"}, "cached", 0},
        {"request hook fails", "/ok",
         [](auto &, auto &b) {
             // A failure raised by a request hook goes straight to the caller: the expected log
             // has no error entries, and the server sees 0 requests.
             b.request = [](Request &) { return Step(TransportError::cancelled(QStringLiteral("nope"))); };
         },
         {"a:request", "b:request"}, std::nullopt, 0},
        {"request hook changes the request", "/fail",
         [](auto &a, auto &) {
             // The path is changed before the request is sent, so the call asks for /fail, which
             // would answer 500, and receives the 200 of /ok.
             a.request = [](Request &r) {
                 r.url.setPath("/ok");
                 return Step(Next{});
             };
         },
         {"a:request", "b:request", "a:response", "b:response"}, "served", 1},
        {"response hook fails", "/ok",
         [](auto &a, auto &) {
             // The server has already replied by now, hence 1 request. The failure skips b's
             // response hook and both error hooks.
             a.response = [](Response &) { return Step(TransportError::connection(QStringLiteral("rejected"))); };
         },
         {"a:request", "b:request", "a:response"}, std::nullopt, 1},
        {"bad status reaches error hooks", "/fail", [](auto &, auto &) {},
         {"a:request", "b:request", "a:error", "b:error"}, std::nullopt, 1},
        {"error hook answers", "/fail",
         [](auto &a, auto &) {
             // The error carries a response because it stems from a 500 status. Its body "broken"
             // plus " but fine" is what the caller receives as a success.
             a.error = [](TransportError &e) { return Step(cannedResponse(200, e.response()->data + " but fine")); };
         },
         {"a:request", "b:request", "a:error"}, "broken but fine", 1},
    };

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a fresh server and client, because requests() only grows and the
        // interceptors of one row must not act in the next.
        HttpTestServer local;
        local.route("/ok", answer(200, "served"));
        local.route("/fail", answer(500, "broken"));
        Client chained(Options{.baseUrl = local.baseUrl(), .responseType = ResponseType::Bytes});
        QStringList log;
        auto a = std::make_shared<ScriptedInterceptor>();
        auto b = std::make_shared<ScriptedInterceptor>();
        // Both write to one list, which makes the order between a and b visible.
        a->log = b->log = &log;
        a->name = "a";
        b->name = "b";
        c.setup(*a, *b);
        chained.addInterceptor(a);
        chained.addInterceptor(b);

        if (c.expectedData) {
            EXPECT_EQ(wait(chained.get(c.path)).data, *c.expectedData);
        } else {
            failureOf(chained.get(c.path));
        }
        EXPECT_EQ(log, c.expectedLog);
        EXPECT_EQ(local.requests().size(), c.expectedRequestsAtServer);
    }
}

TEST_F(HttpClientTest, InterceptorsSeeExtraAndAnErrorHookCanReplaceTheError)
{
    server.route("/fail", answer(503, "later"));
    // Values from the client's extra and from the call's extra are merged; the request hook must
    // see both "from" and "call".
    client.options().extra.insert("from", "client");
    auto spy = std::make_shared<ScriptedInterceptor>();
    QStringList log;
    QVariantMap seen;
    spy->log = &log;
    spy->request = [&](Request &r) {
        seen = r.extra;
        return Step(Next{});
    };
    // Returning a new error replaces the old one for the caller: the 503 BadResponse arrives as
    // kind Other with the text "mapped 503".
    spy->error = [](TransportError &e) {
        return Step(TransportError(TransportError::Kind::Other, QStringLiteral("mapped %1").arg(e.response()->statusCode)));
    };
    client.addInterceptor(spy);

    TransportError error = failureOf(client.get("/fail", {.extra = {{"call", 7}}}));

    EXPECT_EQ(seen.value("from").toString(), "client");
    EXPECT_EQ(seen.value("call").toInt(), 7);
    EXPECT_EQ(error.message(), "mapped 503");
}

TEST_F(HttpClientTest, CancelTokenFailsRequestsWithItsReason)
{
    bool served = false;
    server.route("/slow", [&](const HttpRequest &, QTcpSocket &socket) -> QCoro::Task<> {
        // When the client gives up, the connection ends and pause returns false well before the 3
        // s are over, so served stays false and the socket is left alone.
        const bool connected = co_await HttpTestServer::pause(socket, 3s);
        if (connected) {
            served = true;
            HttpTestServer::respond(socket, 200, "late");
        }
    });
    auto token = CancelToken::create();
    // Fires while /slow is still pausing, so the token is cancelled with the request under way.
    QTimer::singleShot(100ms, [&] { token->cancel(QStringLiteral("user left")); });

    TransportError inFlight = failureOf(client.get("/slow", {.cancelToken = token}));
    EXPECT_EQ(inFlight.kind(), TransportError::Kind::Cancelled);
    EXPECT_EQ(inFlight.cancelReason(), "user left");

    // A token cancelled before the request never reaches the server.
    const qsizetype before = server.requests().size();
    // A token stays cancelled, so the same one makes this request fail at once; the unchanged
    // request count proves that nothing was sent.
    TransportError early = failureOf(client.get("/slow", {.cancelToken = token}));
    EXPECT_EQ(early.kind(), TransportError::Kind::Cancelled);
    EXPECT_EQ(server.requests().size(), before);
    EXPECT_FALSE(served);
}

TEST_F(HttpClientTest, ReceiveTimeoutCountsTheWaitBetweenChunks)
{
    // Head at once, then a stall longer than the receive timeout.
    server.route("/stall", [](const HttpRequest &, QTcpSocket &socket) -> QCoro::Task<> {
        // Content-Length promises 10 bytes but "first" is 5, so the client goes on waiting. The 2
        // s stall is longer than its 400 ms limit.
        socket.write("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nfirst");
        co_await HttpTestServer::pause(socket, 2s);
    });
    // Chunks every 150 ms, each within the limit, the whole well beyond it.
    server.route("/trickle", [](const HttpRequest &, QTcpSocket &socket) -> QCoro::Task<> {
        socket.write("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\n");
        for (char c : QByteArray("abcde")) {
            // Five pauses of 150 ms add up to 750 ms, beyond the 400 ms limit, yet no single gap
            // exceeds it. A limit on the whole transfer would fail this request.
            const bool connected = co_await HttpTestServer::pause(socket, 150ms);
            if (!connected)
                co_return;
            socket.write(QByteArray(1, c));
        }
        socket.disconnectFromHost();
    });
    const RequestOptions options{.receiveTimeout = 400ms, .responseType = ResponseType::Bytes};

    TransportError error = failureOf(client.get("/stall", options));
    EXPECT_EQ(error.kind(), TransportError::Kind::ReceiveTimeout);
    // The error reports the limit that ran out, not the time that passed.
    EXPECT_EQ(error.timeout(), 400ms);

    EXPECT_EQ(wait(client.get("/trickle", options)).data, "abcde");
}

TEST_F(HttpClientTest, ConnectTimeoutDoesNotCountTheServersThinkingTime)
{
    server.route("/think", [](const HttpRequest &, QTcpSocket &socket) -> QCoro::Task<> {
        // The connection is already up when this wait starts, so the 600 ms count against the 2 s
        // receive limit. If the 200 ms connect limit ran until the first reply byte, the request
        // would fail.
        const bool connected = co_await HttpTestServer::pause(socket, 600ms);
        if (connected)
            HttpTestServer::respond(socket, 200, "done");
    });
    const Response response = wait(client.get(
        "/think", {.connectTimeout = 200ms, .receiveTimeout = 2s, .responseType = ResponseType::Bytes}));
    EXPECT_EQ(response.data, "done");
}

TEST_F(HttpClientTest, StreamDeliversTheBodyAsItArrives)
{
    server.route("/chunks", [](const HttpRequest &, QTcpSocket &socket) -> QCoro::Task<> {
        // In chunked encoding each piece follows its size in hexadecimal: 5 for "first", then 6
        // for "second" after the pause, and a chunk of size 0 ends the body.
        socket.write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n5\r\nfirst\r\n");
        const bool connected = co_await HttpTestServer::pause(socket, 300ms);
        if (!connected)
            co_return;
        socket.write("6\r\nsecond\r\n0\r\n\r\n");
        socket.disconnectFromHost();
    });

    Response response = wait(client.get("/chunks", {.responseType = ResponseType::Stream}));
    ASSERT_TRUE(response.stream);
    // Must yield the first chunk by itself; a client that gathered the body to its end would
    // deliver "firstsecond".
    EXPECT_EQ(wait(response.stream->next()), QByteArray("first"));
    // readAll returns what next() has not yet taken, so "first" does not come again.
    EXPECT_EQ(wait(BodyStream::readAll(response.stream)), "second");
}

TEST_F(HttpClientTest, DownloadWritesTheFileWithProgressAndKeepsTheOldFileOnFailure)
{
    const QByteArray payload(3 * 1024 * 1024, 'x');
    server.route("/file", answer(200, payload));
    server.route("/broken", [](const HttpRequest &, QTcpSocket &socket) -> QCoro::Task<> {
        // Announces 1000000 bytes, sends 1000 and then drops the connection, so the download
        // breaks off midway.
        socket.write("HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n" + QByteArray(1000, 'y'));
        const bool connected = co_await HttpTestServer::pause(socket, 100ms);
        if (connected)
            socket.abort();
    });
    QTemporaryDir dir;
    const QString path = dir.filePath("download.bin");
    QList<std::pair<qint64, qint64>> progress;

    Response response = wait(client.download(
        "/file", path, {.onReceiveProgress = [&](qint64 done, qint64 total) { progress.append({done, total}); }}));

    EXPECT_EQ(response.statusCode, 200);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), payload);
    file.close();
    ASSERT_FALSE(progress.isEmpty());
    // The total is known because respond sends Content-Length; the last report must be (3145728,
    // 3145728).
    EXPECT_EQ(progress.last(), std::make_pair(qint64(payload.size()), qint64(payload.size())));
    // Pairs compare by their first member first, so a sorted list means the byte count never went
    // backwards.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));

    TransportError error = failureOf(client.download("/broken", path));
    EXPECT_EQ(error.kind(), TransportError::Kind::Connection);
    // The failed download had the same target path, so the file must still have its 3 MiB and not
    // the 1000 bytes of the broken reply.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.size(), payload.size());
}

// A reply held in memory is refused past the client's limit, announced or not, success or
// error status; a stream and a download to a file have no limit.
TEST_F(HttpClientTest, RepliesInMemoryAreBoundedAndDownloadsAreNot)
{
    constexpr qint64 limit = 64 * 1024;
    // Exactly 65536 bytes, the largest reply still accepted; /error-page below is one byte longer
    // and is refused.
    server.route("/at-limit", answer(200, QByteArray(limit, 'a')));
    server.route("/announced", [](const HttpRequest &, QTcpSocket &socket) -> QCoro::Task<> {
        // Announces 400 MB and sends a few bytes only: it is refused without waiting for more.
        socket.write("HTTP/1.1 200 OK\r\nContent-Length: 400000000\r\n\r\nthe first bytes");
        co_await HttpTestServer::pause(socket, 200ms); // over before the test ends
    });
    server.route("/unannounced", [](const HttpRequest &, QTcpSocket &socket) -> QCoro::Task<> {
        // Without Content-Length the end of the body is marked by closing the connection, so the
        // client must count what it receives. The loop offers 64 * 4096 = 262144 bytes, four times
        // the limit.
        socket.write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
        for (int i = 0; i < 64; ++i) {
            socket.write(QByteArray(4096, 'u'));
            // Gives the event loop a turn, so that the client can read and a closed connection
            // ends the loop early.
            const bool connected = co_await HttpTestServer::pause(socket, 1ms);
            if (!connected)
                co_return;
        }
        socket.disconnectFromHost();
    });
    server.route("/error-page", answer(502, QByteArray(limit + 1, 'e')));
    Client bounded({.baseUrl = server.baseUrl(), .responseType = ResponseType::Bytes, .maxReplyBytes = limit});

    EXPECT_EQ(wait(bounded.get("/at-limit")).data.size(), limit);
    for (const char *path : {"/announced", "/unannounced", "/error-page"}) {
        SCOPED_TRACE(path);
        const TransportError error = failureOf(bounded.get(QLatin1String(path)));
        // The oversized 502 is reported as TooLarge as well, not as BadResponse.
        EXPECT_EQ(error.kind(), TransportError::Kind::TooLarge) << error.toString().toStdString();
    }

    // The default limit is in force on every client; the file and the stream take it all.
    const QByteArray big(5 * 1024 * 1024, 'b');
    server.route("/big", answer(200, big));
    // This client sets no limit of its own, so 5 MiB must already exceed the default.
    EXPECT_EQ(failureOf(client.get("/big")).kind(), TransportError::Kind::TooLarge);
    QTemporaryDir dir;
    wait(bounded.download("/big", dir.filePath("big.bin")));
    EXPECT_EQ(QFileInfo(dir.filePath("big.bin")).size(), big.size());
    // The same client whose limit is 65536 bytes must hand over all 5242880 through the stream.
    Response streamed = wait(bounded.get("/big", {.responseType = ResponseType::Stream}));
    EXPECT_EQ(wait(BodyStream::readAll(streamed.stream)).size(), big.size());
    // The refused transfers' handlers see their clients gone and end before the server does.
    wait(QCoro::sleepFor(300ms));
}

} // namespace
