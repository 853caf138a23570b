// The transport's encrypted cache over an in-memory preferences store.
#include "wait.h"

#include "core/preferences.h"
#include "superio/cache.h"

#include <gtest/gtest.h>

using namespace ravo;
using namespace ravo::superio;
using test::wait;

namespace {

// Each test gets a new store and a cache attached to it but not yet initialised, so a test that
// needs encryption calls init() itself. The store is declared first because it must still exist
// when the cache is destroyed.
class SuperioCacheTest : public ::testing::Test {
protected:
    void SetUp() override { cache.attach(&store); }
    MemoryPreferences store;
    Cache cache;
};

TEST_F(SuperioCacheTest, StoresEncryptedUnderItsPrefixWithAFreshIvEachTime)
{
    cache.init();
    wait(cache.set("baseUrl", "https://a.example"));
    // Read from the store itself, past the cache, to see the raw text under the prefixed key.
    const QString first = *store.getString("__cache__:baseUrl");
    wait(cache.set("baseUrl", "https://a.example"));
    const QString second = *store.getString("__cache__:baseUrl");

    EXPECT_NE(first, "https://a.example");
    EXPECT_NE(first, second);
    // IV (16 bytes) + the 17 bytes padded to two blocks, in Base64.
    EXPECT_EQ(QByteArray::fromBase64(first.toLatin1()).size(), 16 + 32);
    EXPECT_EQ(cache.getSync("baseUrl"), "https://a.example");
}

TEST_F(SuperioCacheTest, UnreadableValuesFallBackToTheDefault)
{
    Cache otherKey;
    otherKey.attach(&store);
    // Both caches use the same store and prefix, so cache finds what otherKey wrote but holds
    // another key.
    otherKey.init(QByteArray("0123456789abcdef0123456789abcdef"));
    cache.init();
    // Wrong-key garbage passes the padding check about once in 256 fresh IVs.
    for (int round = 0; round < 2000; ++round) {
        wait(otherKey.set("dns", "{}"));
        // About 2000 / 256, or eight, rounds get past the padding check, so the garbage behind it
        // has to be rejected too.
        ASSERT_EQ(cache.getSync("dns", "fallback"), "fallback") << "written under another key, round " << round;
    }
    wait(store.setString("__cache__:baseUrl", "not base64 at all!"));
    EXPECT_EQ(cache.getSync("baseUrl"), std::nullopt);
    EXPECT_EQ(cache.getSync("missing", "d"), "d");
    // An integer where a string is expected reads as absent.
    wait(store.setInt("__cache__:typed", 5));
    EXPECT_EQ(cache.getSync("typed"), std::nullopt);
}

TEST_F(SuperioCacheTest, PlainBeforeInitAndNothingWithoutAStore)
{
    wait(cache.set("k", "v"));
    EXPECT_EQ(store.getString("__cache__:k"), "v");

    Cache detached;
    // Without a store even the given default is dropped, unlike a missing key in an attached
    // store.
    EXPECT_EQ(detached.getSync("k", "d"), std::nullopt);
    wait(detached.set("k", "v")); // no store: nothing happens
}

TEST_F(SuperioCacheTest, RemoveDeletesThePrefixedKey)
{
    cache.init();
    wait(cache.set("dns", "{}"));
    wait(cache.remove("dns"));
    EXPECT_FALSE(store.contains("__cache__:dns"));
}

} // namespace
