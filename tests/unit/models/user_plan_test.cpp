/*
 * Checks what a UserPlan derives from its raw fields: remaining data, share used, display name,
 * and whether it has expired or counts as paid. It also checks the one-line storage text, which
 * must read back to an equal plan but is refused when it is malformed or the stored state is not
 * 0. Two plan() helpers build the input, one from JSON text and one from the few values that the
 * table tests vary.
 */
#include "models/user_plan.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "qt_printers.h"

#include <gtest/gtest.h>

using namespace ravo::models;

namespace {

UserPlan plan(const char *json)
{
    return UserPlan::fromJson(QJsonDocument::fromJson(json).object());
}

// Goes through fromJson like real data, so quota and use are passed as doubles and truncated by
// the reader.
UserPlan plan(int type, double quota, double used, int state = 0, const char *expiresAt = nullptr)
{
    QJsonObject object{{"type", type},   {"duration", 2592000}, {"dataQuota", quota},
                       {"dataUsed", used}, {"maxDevices", 3},     {"state", state}};
    // Without a date the member is left out altogether, which reads as no expiry.
    if (expiresAt)
        object.insert("expiresAt", QString::fromLatin1(expiresAt));
    return UserPlan::fromJson(object);
}

// Passed to the expiry checks in place of the real clock.
const QDateTime kNow(QDate(2024, 6, 1), QTime(12, 0), Qt::UTC);

} // namespace

TEST(UserPlan, DataFiguresFollowQuotaAndUse)
{
    // The quota counts as exceeded once use reaches it, so 100 of 100 is exceeded, and so is 0 of
    // 0. What is left never goes below 0, but the share is not capped: 150 of 100 gives 1.5. The
    // value 2147483648.9 becomes 2147483648, which needs more than 32 bits.
    const struct {
        double quota, used;
        bool hasLimit;
        qint64 available;
        bool exceeded;
        // A quota of 0 gives a share of 0.0, so no division by zero shows through.
        double usedShare;
    } cases[] = {
        {0, 0, false, 0, true, 0.0},         // no data limit, nothing used
        {100, 40, true, 60, false, 0.4},
        {100, 100, true, 0, true, 1.0},
        {100, 150, true, 0, true, 1.5},      // over quota
        {1e12, 0, true, 1000000000000, false, 0.0},
        {2147483648.9, 0.5, true, 2147483648, false, 0.0}, // floating numbers are truncated
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.quota << "/" << c.used);
        const UserPlan p = plan(1, c.quota, c.used);
        EXPECT_EQ(p.hasDataLimit(), c.hasLimit);
        EXPECT_EQ(p.available(), c.available);
        EXPECT_EQ(p.isDataExceed(), c.exceeded);
        EXPECT_DOUBLE_EQ(p.used(), c.usedShare);
    }
}

TEST(UserPlan, NamesAndPaidStateFollowTypeStateAndExpiry)
{
    EXPECT_EQ(plan(0, 0, 0).name(), QStringLiteral("免費"));
    EXPECT_EQ(plan(3, 0, 0).name(), QStringLiteral("流量包"));
    EXPECT_EQ(plan(5, 0, 0).name(), QStringLiteral("LITE"));
    // A type without a name of its own is shown as its number.
    EXPECT_EQ(plan(7, 0, 0).name(), QStringLiteral("7"));

    // A plan has expired when its state is 2 or its date has passed, whichever comes first. Paying
    // requires a plan that has not expired and is neither type 0 nor type 4.
    const struct {
        int type, state;
        const char *expiresAt;
        bool expired, paying;
    } cases[] = {
        {1, 0, nullptr, false, true},
        {2, 0, "2024-07-01T00:00:00Z", false, true},
        {5, 0, "2024-05-31T23:59:59Z", true, false},  // validity over
        {1, 2, "2030-01-01T00:00:00Z", true, false},  // ended although the date lies ahead
        {0, 0, nullptr, false, false},                // free plan
        {4, 0, "2024-07-01T00:00:00Z", false, false}, // trial
        {1, 0, "not a date", false, true},            // unreadable optional date counts as none
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << "/" << c.state << "/" << (c.expiresAt ? c.expiresAt : "-"));
        const UserPlan p = plan(c.type, 0, 0, c.state, c.expiresAt);
        EXPECT_EQ(p.hasExpired(kNow), c.expired);
        EXPECT_EQ(p.curPayedUser(kNow), c.paying);
    }
}

TEST(UserPlan, StorageTextHasTheKeptFormAndReadsBack)
{
    const UserPlan p = plan(R"({"type":1,"duration":-1,"dataQuota":107374182400,"dataUsed":1024.7,
        "maxDevices":3,"dataNextResetAt":"2024-07-01T00:00:00.250Z","expiresAt":null,"state":0})");
    // Eight parts in a fixed order, separated by bars. The use of 1024.7 is stored as 1024, and a
    // missing date is written as "null".
    EXPECT_EQ(p.toString(), QStringLiteral("1|-1|107374182400|1024|3|2024-07-01 00:00:00.250Z|null|0"));

    const auto back = UserPlan::fromStorage(p.toString());
    ASSERT_TRUE(back.has_value());
    // Full equality works because the fraction was already dropped when the JSON was read.
    EXPECT_EQ(*back, p);

    // These dates have no Z, so they are local; the stored text must keep them so for the plans to
    // compare equal.
    const UserPlan localDates = plan(R"({"type":2,"duration":2592000,"dataQuota":0,"dataUsed":0,"maxDevices":5,
        "dataNextResetAt":"2024-07-01T08:00:00","expiresAt":"2024-08-01T08:00:00","state":0})");
    EXPECT_EQ(UserPlan::fromStorage(localDates.toString()), localDates);
}

TEST(UserPlan, StorageGivesBackOnlyAPlanInForce)
{
    // Both texts are well formed; the states 1 and 2 alone make them unusable.
    EXPECT_EQ(UserPlan::fromStorage(plan(1, 10, 1, 1).toString()), std::nullopt);
    EXPECT_EQ(UserPlan::fromStorage(plan(1, 10, 1, 2).toString()), std::nullopt);

    // Covers one part too few, one too many, and parts that are not whole numbers or dates.
    // Reading is stricter than from JSON, where an unreadable optional date merely counts as none.
    for (const char *text : {"", "1|-1|0|0|3|null|null", "1|-1|0|0|3|null|null|0|x", "1|-1|0|0|3|null|null|zero",
                             "PRO|-1|0|0|3|null|null|0", "1|-1|0|0|3|yesterday|null|0", "1|-1|0|0|3.5|null|null|0"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(UserPlan::fromStorage(QString::fromLatin1(text)), std::nullopt);
    }

    // empty date parts are as good as "null"
    const auto stored = UserPlan::fromStorage(QStringLiteral("4|86400|1000|10|1||2024-07-01 00:00:00.000Z|0"));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->dataNextResetAt(), std::nullopt);
    EXPECT_EQ(stored->expiresAt(), QDateTime(QDate(2024, 7, 1), QTime(0, 0), Qt::UTC));
    // 1000 minus 10 used.
    EXPECT_EQ(stored->available(), 990);
}
