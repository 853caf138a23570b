/*
 * Covers what the session and user services keep in the settings: token and id, the profile, and
 * the stored plan. A test changes values through one service object, then creates another on the
 * same settings to see what a restart would find. The last test is separate and checks only the
 * height of the coupon list.
 */
#include "core/preferences.h"
#include "models/user_profile.h"
#include "services/session_service.h"
#include "services/setting_service.h"
#include "services/user_service.h"

#include "superio/transport.h"
#include "test_records.h"
#include "wait.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

using namespace ravo;

namespace {
struct Stored : ::testing::Test
{
    // Both services are created from these members inside the tests, so the store outlives them
    // and carries values from one object to the next.
    SettingService settings{std::make_unique<MemoryPreferences>()};
    superio::Transport transport;
};
} // namespace

TEST_F(Stored, APlainTokenFromAnEarlierVersionIsMovedUnderEncryption)
{
    test::wait(settings.setInt(QStringLiteral("id"), 42));
    // setString writes the token unencrypted, the state that create() has to convert when it reads
    // it.
    test::wait(settings.setString(QStringLiteral("token"), QStringLiteral("old-plain")));
    const auto session = SessionService::create(settings);
    EXPECT_EQ(session->id(), 42);
    EXPECT_EQ(session->token(), QStringLiteral("old-plain"));
    EXPECT_TRUE(session->isLogged());
    EXPECT_FALSE(settings.getString(QStringLiteral("token"))) << "the clear copy must go";
    EXPECT_EQ(settings.getCryptString(QStringLiteral("token")), QStringLiteral("old-plain"));
    // A second start finds only the encrypted token and must give the same result, so the move may
    // run on every start.
    EXPECT_EQ(SessionService::create(settings)->token(), QStringLiteral("old-plain"));
}

TEST_F(Stored, SetTokenKeepsTheIdUnlessGivenAndClearTokenKeepsIt)
{
    const auto session = SessionService::create(settings);
    EXPECT_EQ(session->id(), 0);
    EXPECT_FALSE(session->isLogged());

    test::wait(session->setToken(QStringLiteral("t1"), 7));
    // Without an id argument the stored 7 stays. A default of 0 here would lose the account's id
    // on a token change.
    test::wait(session->setToken(QStringLiteral("t2")));
    EXPECT_EQ(session->id(), 7);
    EXPECT_EQ(session->token(), QStringLiteral("t2"));
    EXPECT_EQ(settings.getInt(QStringLiteral("id")), 7);

    // Being logged in depends on the token and not on the id: after this the id is still 7, both
    // here and after a reload, but isLogged() is false.
    test::wait(session->clearToken());
    EXPECT_FALSE(session->isLogged());
    EXPECT_EQ(session->id(), 7);
    const auto reloaded = SessionService::create(settings);
    EXPECT_EQ(reloaded->id(), 7);
    EXPECT_EQ(reloaded->token(), QString());
}

TEST_F(Stored, ProfileUpdatesOnlyWhatItCarriesAndSavesAllSix)
{
    auto user = UserService::create(settings, transport.dio());
    // Level -1 stands for not known yet, which keeps it apart from a real level such as the 1 set
    // below.
    EXPECT_EQ(user->level(), -1);
    EXPECT_FALSE(user->passwordSet());

    models::UserProfile full;
    full.username = QStringLiteral("10000001");
    full.email = QStringLiteral("demo@ravo.test");
    full.inviteCode = QStringLiteral("DEMO01");
    full.inviterCode = QString();
    full.passwordSet = true;
    full.level = 1;
    user->update(full);

    // Fields that are not assigned count as not carried, so this update must leave the username,
    // the password flag and the others as they were.
    models::UserProfile onlyEmail;
    onlyEmail.email = QStringLiteral("new@ravo.test");
    int changes = 0;
    // Connected after the first update, so the count covers the second one alone.
    QObject::connect(user.get(), &UserService::profileChanged, [&] { ++changes; });
    user->update(onlyEmail);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(user->email(), QStringLiteral("new@ravo.test"));
    EXPECT_EQ(user->username(), QStringLiteral("10000001"));
    EXPECT_TRUE(user->isPasswordSet());

    // Created without waiting after update(), so the new values must be readable from the settings
    // straight away.
    const auto reloaded = UserService::create(settings, transport.dio());
    EXPECT_EQ(reloaded->username(), QStringLiteral("10000001"));
    EXPECT_EQ(reloaded->email(), QStringLiteral("new@ravo.test"));
    EXPECT_EQ(reloaded->inviteCode(), QStringLiteral("DEMO01"));
    EXPECT_EQ(reloaded->inviterCode(), QString());
    EXPECT_TRUE(reloaded->passwordSet());
    EXPECT_EQ(reloaded->level(), 1);
    // The partial update above must not drop keys, so all six are still expected, including the
    // inviter code that was set to an empty string.
    for (const char *key : {"username", "email", "passwordSet", "inviteCode", "inviterCode", "userLevel"})
        EXPECT_TRUE(settings.store().contains(QLatin1String(key))) << key;

    // Checked through a third object, because reset() has to clear the stored values and not just
    // those in memory.
    reloaded->reset();
    const auto afterReset = UserService::create(settings, transport.dio());
    EXPECT_EQ(afterReset->username(), QString());
    EXPECT_FALSE(afterReset->passwordSet());
    EXPECT_EQ(afterReset->level(), -1);
}

TEST_F(Stored, BeforeAnyFetchTheStoredPlanInForceIsTheCurrentOne)
{
    const auto user = UserService::create(settings, transport.dio());
    EXPECT_FALSE(user->currentPlan());
    EXPECT_FALSE(user->currentPlanWithCache());

    const models::UserPlan pro = test::userPlan(1, 1000, 10);
    test::wait(settings.setUserString(QStringLiteral("current_plan"), pro.toString()));
    EXPECT_FALSE(user->currentPlan()) << "nothing fetched in this run";
    // The same object sees a plan stored after it was created, so the cached plan is read when
    // asked for and not once at creation.
    ASSERT_TRUE(user->currentPlanWithCache());
    EXPECT_EQ(*user->currentPlanWithCache(), pro);

    // A plan that had ended when it was stored is no current plan.
    test::wait(settings.setUserString(QStringLiteral("current_plan"), test::userPlan(1, 1000, 10, 2).toString()));
    EXPECT_FALSE(user->currentPlanWithCache());
}

TEST(CouponDialog, ShowsUpToThreeCardsWholeThenTwoAndAHalf)
{
    // A card takes 92, so three need 3 × 92 = 276. From four on the height stays at 2.5 × 92 =
    // 230, where the half card shows that the list scrolls; ten coupons give the same 230.
    const std::pair<int, int> cases[] = {{1, 92}, {2, 184}, {3, 276}, {4, 230}, {10, 230}};
    for (const auto &[count, height] : cases)
        EXPECT_EQ(UserService::couponListHeight(count), height) << count << " coupons";
}
