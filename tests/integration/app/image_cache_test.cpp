// The picture cache end to end: addresses go through the real local relay to a picture host
// on 127.0.0.1, good pictures land on disk once and are served from there, anything else is
// never kept.
#include "wait.h"
#include "http_test_server.h"

#include "app/image_cache.h"
#include "http/client.h"
#include "superio/http.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace ravo;
using namespace std::chrono_literals;
using test::HttpRequest;
using test::HttpTestServer;
using test::wait;

namespace {

// A PNG of noise: it hardly compresses, so its size follows its side.
QByteArray noisePng(int side, quint32 seed)
{
    QImage image(side, side, QImage::Format_RGB32);
    // The fixed seed makes the bytes repeatable: the same side and seed give the same picture,
    // another seed a different one.
    QRandomGenerator random(seed);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x)
            image.setPixel(x, y, random.generate());
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

const QByteArray picture = noisePng(16, 1);

// Every reply is labelled image/png, even an HTML page or an error text, so a test that expects a
// refusal shows that the label alone is not believed. The body is captured by value because the
// handler runs long after this call.
HttpTestServer::Handler answer(int status, QByteArray body)
{
    return [status, body](const HttpRequest &, QTcpSocket &socket) -> QCoro::Task<> {
        HttpTestServer::respond(socket, status, body, {{"Content-Type", "image/png"}});
        co_return;
    };
}

// Runs the event loop in turns of at most about 20 ms, since the relay, the server and the cache
// all work on this thread. The condition is checked once more at the end, so one that comes true
// in the last turn still counts.
bool waitUntil(const std::function<bool()> &condition, std::chrono::milliseconds limit = 5s)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < limit.count())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return condition();
}

// Each test gets an empty folder, its own picture host, a relay and a cache. The cache asks wrap()
// for the relayed address; wrapped records what it asked for and server.requests() what reached
// the host, so a test can tell a disk hit from a fetch.
class ImageCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.route("/pic.png", answer(200, picture));
        server.route("/other.png", answer(200, noisePng(16, 2)));
        // The 400 ms leave time for other callers to join the fetch, or for a faster picture to
        // overtake it. The reply is skipped if the client has gone by then.
        server.route("/slow.png", [](const HttpRequest &, QTcpSocket &socket) -> QCoro::Task<> {
            const bool stillThere = co_await HttpTestServer::pause(socket, 400ms);
            if (stillThere)
                HttpTestServer::respond(socket, 200, noisePng(16, 3));
        });
        cache = makeCache();
    }

    // The picture host goes last, once the connections to it have closed: its sockets
    // must not go away under requests it is still reading.
    void TearDown() override
    {
        // The cache goes before the relay because its callback ends in relay->wrap(). The
        // condition that is never true just runs the event loop for the full 100 ms, so that
        // closing connections are noticed.
        cache.reset();
        relay.reset();
        waitUntil([] { return false; }, 100ms);
    }

    // All caches made here share one folder, so a second one stands for the next run of the app.
    // The callback holds the fixture's this pointer, so the cache must not outlive the fixture.
    std::unique_ptr<ImageCache> makeCache(qint64 maxBytes = 64 * 1024 * 1024)
    {
        return std::make_unique<ImageCache>(folder.path(), [this](QString url) { return wrap(std::move(url)); },
                                            maxBytes);
    }

    QCoro::Task<std::optional<QString>> wrap(QString url)
    {
        // Recorded before the relay switch is looked at, so an attempt counts even when no relay
        // answers.
        wrapped.append(url);
        if (!relayRuns)
            co_return std::nullopt;
        const std::optional<QString> relayed = co_await relay->wrap(url);
        co_return relayed;
    }

    QString address(const QString &pathAndQuery) const { return server.baseUrl() + pathAndQuery; }
    std::optional<QString> fetch(const QString &url) { return wait(cache->file(url)); }
    QStringList stored() const { return QDir(folder.path()).entryList(QDir::Files); }
    qsizetype requestsFor(const QByteArray &path) const
    {
        // Matches by prefix, so requests with a query count too: "/pic.png?name=x" is counted for
        // "/pic.png". Paths in one test should therefore not begin with one another.
        return std::count_if(server.requests().begin(), server.requests().end(),
                             [&](const HttpRequest &request) { return request.target.startsWith(path); });
    }

    QTemporaryDir folder;
    HttpTestServer server;
    // The relay on its own loopback port; pictures are plain http here, so no TLS binding.
    std::unique_ptr<superio::HTTP> relay = std::make_unique<superio::HTTP>([](http::Client &) {});
    // When false, wrap() returns nothing, as if there were no relay, and the relay object is left
    // untouched.
    bool relayRuns = true;
    QStringList wrapped;
    std::unique_ptr<ImageCache> cache;
};

TEST_F(ImageCacheTest, FetchesThroughTheRelayOnceAndThenServesFromDisk)
{
    const QString url = address("/pic.png");
    const std::optional<QString> first = fetch(url);
    ASSERT_TRUE(first);
    QFile file(*first);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), picture);
    // The cache hands over the original address; turning it into a relayed one is left to the
    // callback.
    EXPECT_EQ(wrapped, QStringList{url});
    // A port other than 0 shows that the relay really listens, so the picture did not come
    // straight from the host.
    ASSERT_NE(relay->serverPort(), 0);
    EXPECT_EQ(server.requests().size(), 1);

    EXPECT_EQ(fetch(url), first);
    EXPECT_EQ(cache->cachedFile(url), first);
    EXPECT_EQ(server.requests().size(), 1) << "the second load comes from disk";
    EXPECT_EQ(wrapped.size(), 1);

    // Another run of the app: a new cache on the same folder, the relay on another port.
    cache.reset();
    cache = makeCache();
    // The new cache has nothing in memory, so finding the file proves that its name follows from
    // the address alone.
    EXPECT_EQ(cache->cachedFile(url), first);
    EXPECT_EQ(fetch(url), first);
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(ImageCacheTest, WithoutTheRelayTheAddressIsFetchedAsItIs)
{
    relayRuns = false;
    const std::optional<QString> file = fetch(address("/pic.png"));
    ASSERT_TRUE(file);
    // The relay was asked for once, said no, and the plain address was used; port 0 below confirms
    // that it never began to listen.
    EXPECT_EQ(wrapped.size(), 1);
    EXPECT_EQ(relay->serverPort(), 0);
    EXPECT_EQ(requestsFor("/pic.png"), 1);
}

TEST_F(ImageCacheTest, BrokenRepliesAreNeverKept)
{
    const QByteArray half = picture.left(picture.size() / 2);
    // Each route fails in its own way: a good picture under a bad status, a server error, a body
    // that is no picture, no body, and two kinds of truncated picture.
    server.route("/missing.png", answer(404, picture)); // a picture as the error page
    server.route("/server-error.png", answer(500, "oops"));
    server.route("/page.png", answer(200, "<html><body>not here</body></html>"));
    server.route("/empty.png", answer(200, {}));
    // A complete HTTP reply whose length fits its body; only decoding the picture can reveal that
    // the rest is missing.
    server.route("/half.png", answer(200, half));
    // Here the transfer itself breaks: for a picture of 800 bytes the header promises 800, 400 are
    // sent, and the connection is dropped.
    server.route("/cut.png", [half](const HttpRequest &, QTcpSocket &socket) -> QCoro::Task<> {
        socket.write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: "
                     + QByteArray::number(picture.size()) + "\r\n\r\n" + half);
        // Sent before the pause, because abort() discards whatever is still waiting to be written.
        socket.flush();
        const bool stillThere = co_await HttpTestServer::pause(socket, 50ms);
        if (stillThere)
            socket.abort();
    });
    const QList<QByteArray> paths{"/missing.png", "/server-error.png", "/page.png",
                                  "/empty.png",   "/half.png",         "/cut.png"};
    for (const QByteArray &path : paths) {
        SCOPED_TRACE(path.constData());
        const QString url = address(QString::fromLatin1(path));
        EXPECT_EQ(fetch(url), std::nullopt);
        EXPECT_EQ(cache->cachedFile(url), std::nullopt);
        // (The transport may retry a connection that broke off, so only "more" is certain.)
        const qsizetype asked = requestsFor(path);
        EXPECT_EQ(fetch(url), std::nullopt);
        EXPECT_GT(requestsFor(path), asked) << "nothing was kept, so it is asked for again";
    }
    // Nothing is listed in the folder either, so no broken body was left under another name.
    EXPECT_EQ(stored(), QStringList{});
}

TEST_F(ImageCacheTest, OnlyWebAddressesAreFetched)
{
    // A real picture on this machine: readable, but not the service's to hand out.
    QTemporaryDir local;
    QFile file(local.filePath(QStringLiteral("secret.png")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(picture);
    file.close();
    relayRuns = false; // nothing between the address and the loader

    const QStringList refused{
        QUrl::fromLocalFile(file.fileName()).toString(),
        QStringLiteral("qrc:/Ravo/assets/images/logo.png"),
        QStringLiteral("data:image/png;base64,") + QString::fromLatin1(picture.toBase64()),
        QStringLiteral("ftp://127.0.0.1/pic.png"),
        QStringLiteral("http:///pic.png"),
        QStringLiteral("pic.png"),
        QString(),
    };
    for (const QString &url : refused) {
        SCOPED_TRACE(url.left(60).toStdString());
        EXPECT_EQ(fetch(url), std::nullopt);
    }
    // Refused before the relay was even asked, so the check does not depend on what wrap() would
    // do with the address.
    EXPECT_EQ(wrapped, QStringList{});
    EXPECT_EQ(stored(), QStringList{});
}

TEST_F(ImageCacheTest, FileNamesAreDigestsOfTheWholeAddress)
{
    // The variants try to climb out of the folder through the query, plain, percent-encoded or
    // with backslashes, and through the fragment. The last, with 300 letters, would be too long
    // for a file name on common file systems if it were used directly.
    const QStringList urls{
        address("/pic.png"),
        address("/pic.png?name=../../escaped.png"),
        address("/pic.png?name=%2F..%2F..%2Fescaped.png"),
        address("/pic.png?name=..\\..\\escaped.png"),
        address("/pic.png#/../../escaped.png"),
        address("/pic.png?name=" + QString(300, u'a')),
    };
    QSet<QString> files;
    for (const QString &url : urls) {
        SCOPED_TRACE(url.toStdString());
        const std::optional<QString> file = fetch(url);
        ASSERT_TRUE(file);
        const QFileInfo info(*file);
        EXPECT_EQ(info.absolutePath(), QDir(folder.path()).absolutePath());
        // Forty hex digits whatever the address holds, so no separator, dot or length from it can
        // reach the file system.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{40}$")).match(info.fileName()).hasMatch());
        files.insert(*file);
    }
    // The fragment is not sent to the host, yet it is part of the address and so gets a separate
    // file.
    EXPECT_EQ(files.size(), urls.size()) << "every address has a file of its own";
    EXPECT_EQ(stored().size(), urls.size());
    QDir parent(folder.path());
    parent.cdUp();
    EXPECT_FALSE(parent.exists(QStringLiteral("escaped.png")));
}

TEST_F(ImageCacheTest, CallersOfOneAddressShareItsFetch)
{
    const QString url = address("/slow.png");
    // A QCoro task starts running when it is created, so all five calls are under way before the
    // first one is waited for, well within the 400 ms of the slow reply.
    std::vector<QCoro::Task<std::optional<QString>>> callers;
    for (int i = 0; i < 5; ++i)
        callers.push_back(cache->file(url));
    std::optional<QString> first = wait(std::move(callers.front()));
    ASSERT_TRUE(first);
    for (size_t i = 1; i < callers.size(); ++i)
        EXPECT_EQ(wait(std::move(callers[i])), first);
    // One request and one wrap for five callers: the later ones joined the first fetch before it
    // reached the relay.
    EXPECT_EQ(requestsFor("/slow.png"), 1);
    EXPECT_EQ(wrapped.size(), 1);
}

TEST_F(ImageCacheTest, TheFolderStaysWithinItsSize)
{
    const QByteArray small = noisePng(50, 7);
    const QByteArray huge = noisePng(100, 8);
    // With a picture of 7,600 bytes the limit is 19,000: two take 15,200 and fit, three would take
    // 22,800 and do not.
    cache = makeCache(small.size() * 5 / 2); // room for two
    // Guards the test's own numbers: the large picture must exceed the limit by itself, or the
    // refusal below would prove nothing.
    ASSERT_GT(huge.size(), small.size() * 5 / 2);
    server.route("/huge.png", answer(200, huge));
    // The four share the same bytes but not the same address, so each is stored and counted as a
    // file of its own.
    for (const char *path : {"/a.png", "/b.png", "/c.png", "/d.png"})
        server.route(path, answer(200, small));

    EXPECT_EQ(fetch(address("/huge.png")), std::nullopt) << "larger than the whole cache";
    EXPECT_EQ(stored(), QStringList{});

    QStringList files;
    for (const char *path : {"/a.png", "/b.png", "/c.png", "/d.png"}) {
        const std::optional<QString> file = fetch(address(QString::fromLatin1(path)));
        ASSERT_TRUE(file);
        EXPECT_TRUE(QFileInfo::exists(*file)) << "the picture just fetched stays";
        files.append(*file);
        QThread::msleep(15); // distinct modification times
    }
    // The third picture pushes out the first and the fourth the second, which leaves the last two.
    EXPECT_EQ(stored().size(), 2);
    EXPECT_FALSE(QFileInfo::exists(files[0])) << "the oldest go first";
    EXPECT_FALSE(QFileInfo::exists(files[1]));
    EXPECT_TRUE(QFileInfo::exists(files[2]));
    EXPECT_TRUE(QFileInfo::exists(files[3]));
}

TEST_F(ImageCacheTest, SourceShowsTheLastAddressItWasGiven)
{
    CachedImageSource source;
    EXPECT_EQ(source.status(), CachedImageSource::Null);

    // The second address is set before the event loop has run, so the slow fetch is still under
    // way when the source moves on to the quick one.
    source.setUrl(address("/slow.png"));
    EXPECT_EQ(source.status(), CachedImageSource::Loading);
    source.setUrl(address("/pic.png"));
    ASSERT_TRUE(waitUntil([&] { return source.status() != CachedImageSource::Loading; }));
    ASSERT_EQ(source.status(), CachedImageSource::Ready);
    const QUrl shown = source.source();
    EXPECT_EQ(shown, QUrl::fromLocalFile(*cache->cachedFile(address("/pic.png"))));
    // The earlier, slower picture arrives later and must not replace it.
    ASSERT_TRUE(waitUntil([&] { return cache->cachedFile(address("/slow.png")).has_value(); }));
    // Lets notifications still queued for the slow picture be delivered before checking that the
    // source ignored them.
    QCoreApplication::processEvents();
    EXPECT_EQ(source.source(), shown);

    // A picture already on disk is shown at once, without a request.
    const qsizetype requests = server.requests().size();
    source.setUrl(address("/slow.png"));
    // Checked without running the event loop: the status must be right as soon as setUrl()
    // returns.
    EXPECT_EQ(source.status(), CachedImageSource::Ready);
    EXPECT_EQ(server.requests().size(), requests);

    source.setUrl(address("/nothing-here.png"));
    ASSERT_TRUE(waitUntil([&] { return source.status() != CachedImageSource::Loading; }));
    EXPECT_EQ(source.status(), CachedImageSource::Error);
    // The picture shown before is cleared on failure, so the previous one does not stand in for
    // the new address.
    EXPECT_EQ(source.source(), QUrl());

    source.setUrl({});
    EXPECT_EQ(source.status(), CachedImageSource::Null);
}

} // namespace
