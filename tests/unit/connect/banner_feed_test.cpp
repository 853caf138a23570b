/*
 * Drives BannerFeed with a fake fetch controlled by the fixture: `answer` is what it returns,
 * `fail` makes it throw and `calls` counts its runs. The tests that judge content call refresh()
 * by hand with an hour-long interval, so no tick interferes. The timing test uses a short interval
 * and steers the feed through componentComplete(), setActive() and destruction. A higher
 * generation is the sign that a fetch replaced the list.
 */
#include "controllers/connect/banner_feed.h"

#include "models/jrpc_error.h"

#include "wait.h"

#include <QCoro/QCoroTimer>
#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace ravo;
using namespace std::chrono_literals;

namespace {
models::Banner banner(qint64 id, const char *image, const char *uri)
{
    return models::Banner::fromJson(QJsonObject{{"id", id}, {"imageUri", image}, {"uri", uri}});
}

struct BannerFeedTest : ::testing::Test
{
    QList<models::Banner> answer{banner(1, "https://cdn/a.png", "ravo:///plans"), banner(2, "https://cdn/b.png", "")};
    bool fail = false;
    int calls = 0;

    // The lambda holds `this`, so the fixture has to outlive the feed. The count goes up before
    // the first suspension, which lets a test see a started fetch without waiting; `fail` and
    // `answer` are read after the sleep, so a change made meanwhile still counts.
    BannerFeed::FetchAds fetch()
    {
        return [this]() -> QCoro::Task<QList<models::Banner>> {
            ++calls;
            co_await QCoro::sleepFor(1ms);
            if (fail)
                throw JrpcError(-500);
            co_return QList(answer); // a copy: g++ 12 moves a member named in co_return
        };
    }
};
} // namespace

TEST_F(BannerFeedTest, OnlyADifferentAnswerReplacesTheBannersAndRestartsTheCarousel)
{
    BannerFeed feed(fetch(), 1h);
    test::wait(feed.refresh());
    ASSERT_EQ(feed.generation(), 1);
    EXPECT_EQ(feed.property("banners").toList().size(), 2);
    EXPECT_EQ(feed.property("banners").toList().at(0).toMap().value("uri").toString(), "ravo:///plans");

    QSignalSpy replaced(&feed, &BannerFeed::bannersChanged);
    test::wait(feed.refresh());
    EXPECT_EQ(replaced.count(), 0) << "an identical answer leaves the carousel where it is";

    const struct {
        QList<models::Banner> next;
    } changes[] = {
        {{banner(1, "https://cdn/a.png", "ravo:///plans"), banner(2, "https://cdn/b.png", "https://x")}}, // target
        {{banner(1, "https://cdn/a2.png", "ravo:///plans"), banner(2, "https://cdn/b.png", "https://x")}}, // picture
        {{banner(2, "https://cdn/b.png", "https://x"), banner(1, "https://cdn/a2.png", "ravo:///plans")}}, // order
        {{banner(2, "https://cdn/b.png", "https://x")}},                                                    // length
        {{banner(3, "https://cdn/b.png", "https://x")}},                                                    // id
        {{}},
    };
    // Each row is compared with the one before it, not with the first answer, so reordering the
    // rows changes what they test. The id row, for example, differs from the length row only in 2
    // becoming 3.
    int generation = feed.generation();
    for (const auto &change : changes) {
        answer = change.next;
        test::wait(feed.refresh());
        EXPECT_EQ(feed.generation(), ++generation);
        EXPECT_EQ(feed.banners(), change.next);
    }
}

TEST_F(BannerFeedTest, AFailedFetchKeepsTheBanners)
{
    BannerFeed feed(fetch(), 1h);
    test::wait(feed.refresh());
    fail = true;
    EXPECT_THROW(test::wait(feed.refresh()), JrpcError);
    EXPECT_EQ(feed.generation(), 1);
    EXPECT_EQ(feed.banners(), answer);
}

TEST_F(BannerFeedTest, FetchesWhenShownAndOnEveryTickUntilGone)
{
    auto feed = std::make_unique<BannerFeed>(fetch(), 30ms);
    EXPECT_EQ(calls, 0) << "nothing before the carousel exists";
    feed->componentComplete();
    EXPECT_EQ(calls, 1);
    // Ticks are due at about 30, 60 and 90 ms, so with the first fetch up to 4 calls fit; asking
    // for 3 tolerates a late one.
    test::wait(QCoro::sleepFor(100ms));
    EXPECT_GE(calls, 3);
    feed->setActive(false); // covered by another page
    const int paused = calls;
    test::wait(QCoro::sleepFor(80ms));
    EXPECT_EQ(calls, paused);
    feed->setActive(true);
    test::wait(QCoro::sleepFor(80ms));
    EXPECT_GT(calls, paused) << "the ticks resume once shown";
    feed.reset();
    const int before = calls;
    test::wait(QCoro::sleepFor(80ms));
    EXPECT_EQ(calls, before);
}
