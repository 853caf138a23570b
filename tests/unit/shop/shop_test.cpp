#include "controllers/shop/plan_card_face.h"
#include "controllers/personal/user_plan_face.h"
#include "models/coupon_rank.h"
#include "models/coupon_tabs.h"
#include "models/plan_levels.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <gtest/gtest.h>

using namespace ravo;
using namespace ravo::models;

namespace {

const QDateTime now = QDateTime::fromString(QStringLiteral("2024-03-01T12:00:00Z"), Qt::ISODate);

// Filled by position in the tables, so the order of the fields matters: in {1, 0, "500", 1990} the
// last number is amount, the lowest price the coupon applies to.
struct CouponFields
{
    qint64 id;
    int type; // 0 amount off, 1 share paid
    QString discount;
    qint64 amount = 0;
    QString expiresAt = QStringLiteral("2024-06-30T00:00:00Z");
    int state = 0;
    QString updatedAt = QStringLiteral("2024-01-01T00:00:00Z");
};

Coupon coupon(const CouponFields &fields)
{
    return Coupon::fromJson(QJsonObject{{"id", fields.id},
                                        {"type", fields.type},
                                        {"state", fields.state},
                                        {"title", "coupon"},
                                        {"discount", fields.discount},
                                        {"updatedAt", fields.updatedAt},
                                        {"expiresAt", fields.expiresAt},
                                        {"amount", fields.amount}});
}

QList<Coupon> coupons(std::initializer_list<CouponFields> all)
{
    QList<Coupon> list;
    for (const CouponFields &fields : all)
        list << coupon(fields);
    return list;
}

Plan plan(qint64 id, int type, qint64 price, int validity = 30, QJsonValue label = QJsonValue::Null)
{
    QJsonObject json{{"id", id},          {"type", type},         {"name", QStringLiteral("PRO 月付")},
                     {"dataQuota", 100},  {"maxDevices", 3},      {"validity", validity},
                     {"price", price},    {"listPrice", price},   {"recommended", false}};
    // A null label leaves the key out of the JSON, which differs from passing an empty string:
    // that one sends the key with no text.
    if (!label.isNull())
        json.insert("label", label);
    return Plan::fromJson(json);
}

QList<qint64> ids(const QList<PartCoupon> &parts)
{
    QList<qint64> list;
    for (const PartCoupon &part : parts)
        list << part.couponId;
    return list;
}

// Money in the tests reads the same on every machine.
class Shop : public ::testing::Test
{
protected:
    // The default locale belongs to the whole process, so TearDown has to put it back for tests
    // that run later.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(m_previous); }

private:
    // A default-constructed QLocale copies the default in force, and the fixture is built before
    // SetUp runs, so this holds the locale from before the test.
    QLocale m_previous;
};

} // namespace

TEST_F(Shop, CouponValueOnAPrice)
{
    struct Case
    {
        const char *what;
        CouponFields coupon;
        qint64 price;
        qint64 value;
    };
    // An amount is capped at the price. A share is the percentage still paid: 85 on 1999 saves
    // 1999 * 15 / 100 = 299, rounded down, and 09 means 9 percent paid, so 910 of 1000 is saved. A
    // coupon that cannot be used gets a negative value here: its discount minus 100000 for an
    // amount, or minus the share.
    const Case cases[] = {
        {"amount above the price saves the price", {1, 0, "99900"}, 1990, 1990},
        {"amount below the price", {1, 0, "1050"}, 1990, 1050},
        {"share 85 on 1999 rounds down", {1, 1, "85"}, 1999, 299},
        {"share 09", {1, 1, "09"}, 1000, 910},
        {"minimum equal to the price applies", {1, 0, "500", 1990}, 1990, 500},
        {"minimum one cent above the price does not", {1, 0, "500", 1991}, 1990, 500 - 100000},
        {"share under its minimum: minus the paid share", {1, 1, "85", 5000}, 1990, -85},
        {"expired amount coupon", {1, 0, "500", 0, "2024-03-01T11:59:59Z"}, 1990, 500 - 100000},
        {"expired share coupon", {1, 1, "80", 0, "2024-02-01T00:00:00Z"}, 1990, -80},
    };
    for (const Case &c : cases)
        EXPECT_EQ(couponValue(coupon(c.coupon), c.price, now), c.value) << c.what;
}

TEST_F(Shop, RankingBestFirstAndEarlierExpiryOnATie)
{
    const QList<Coupon> list = coupons({
        {1, 0, "300", 0, "2024-05-01T00:00:00Z"},
        {2, 1, "80"},                              // 20 % of 1990 = 398
        {3, 0, "300", 0, "2024-04-01T00:00:00Z"},  // same value as 1, expires first
        {4, 0, "500", 5000},                       // minimum not met
        {5, 1, "90", 0, "2024-01-01T00:00:00Z"},   // expired
    });
    const RankCoupons rank = rankCoupons(list, 1990, now);
    // The values are 398 for id 2 and 300 for ids 1 and 3; 3 comes first of the two as it ends in
    // April.
    EXPECT_EQ(ids(rank.usable), (QList<qint64>{2, 3, 1}));
    EXPECT_EQ(ids(rank.unusable), (QList<qint64>{5, 4})); // -90 before 500 - 100000
    // Each part points back at its coupon in the list it was ranked from.
    EXPECT_EQ(rank.usable[1].index, 2);
    EXPECT_EQ(rank.usable[1].discount, 300);
}

TEST_F(Shop, LevelsAndTheLevelShown)
{
    struct Case
    {
        const char *what;
        QList<int> types;
        QString current;
        QStringList labels;
        QString chosen;
    };
    // Types 5, 1 and 2 become LITE, PRO and PREMIUM in that order whatever the order of the plans,
    // and repeats fold into one level. The choice falls to the asked level if it is on sale, then
    // PRO, then PREMIUM, then LITE.
    const Case cases[] = {
        {"nothing on sale", {}, "2", {}, ""},
        {"only PRO", {1, 1, 1}, "", {"PRO"}, "1"},
        {"only PRO, route asked for PREMIUM", {1}, "2", {"PRO"}, "1"},
        {"asked level present wins", {2, 1, 5}, "2", {"LITE", "PRO", "PREMIUM"}, "2"},
        {"asked PREMIUM missing: PRO", {5, 1}, "2", {"LITE", "PRO"}, "1"},
        {"nothing asked, no PRO: PREMIUM", {5, 2}, "", {"LITE", "PREMIUM"}, "2"},
        {"other types are not levels", {3, 4, 0, 5}, "", {"LITE"}, "5"},
    };
    for (const Case &c : cases) {
        QList<Plan> plans;
        for (int type : c.types)
            plans << plan(plans.size() + 1, type, 1000);
        const QList<PlanLevel> levels = planLevels(plans);
        QStringList labels;
        for (const PlanLevel &level : levels)
            labels << level.label;
        EXPECT_EQ(labels, c.labels) << c.what;
        EXPECT_EQ(chooseLevel(levels, c.current), c.chosen) << c.what;
    }
}

TEST_F(Shop, PlanCardPrices)
{
    struct Case
    {
        const char *what;
        int validity;
        QList<Coupon> coupons;
        QString priceLine;
        bool discounted;
        QString couponLine;
        QString savedTag;
    };
    // The monthly price is rounded down: 199000 * 30 / 31 = 192580.6 shows as 1,925.80. In the
    // 90-day case coupon 2 wins, leaving 199000 - 49000 = 150000, a third of which is 500.00 a
    // month.
    const Case cases[] = {
        {"30 days: no monthly price", 30, {}, "$1,990.00", false, "", ""},
        {"31 days: price x 30 / 31", 31, {}, "$1,990.00   $1,925.80/月", false, "", ""},
        {"best coupon lowers both", 90, coupons({{1, 0, "9000"}, {2, 0, "49000"}}),
         "$1,990.00   $663.33/月", true, "$1,500.00   $500.00/月", "已減$490.00"},
        {"a coupon that does not fit changes nothing", 30, coupons({{1, 0, "490", 300000}}), "$1,990.00", false, "",
         ""},
    };
    for (const Case &c : cases) {
        const Plan p = plan(1, 1, 199000, c.validity);
        const PlanCardFace face = PlanCardFace::of(p, rankCoupons(c.coupons, p.price(), now));
        EXPECT_EQ(face.priceLine, c.priceLine) << c.what;
        EXPECT_EQ(face.discounted, c.discounted) << c.what;
        EXPECT_EQ(face.couponLine, c.couponLine) << c.what;
        EXPECT_EQ(face.savedTag, c.savedTag) << c.what;
    }
}

TEST_F(Shop, PlanCardTitleDescriptionAndLabels)
{
    const PlanCardFace pro = PlanCardFace::of(plan(1, 1, 1990, 90, "熱門  推薦"), {});
    EXPECT_EQ(pro.title, "PRO 月付 - 90天");
    EXPECT_EQ(pro.description, "贈送100GB高速流量/月\n3台設備");
    EXPECT_EQ(pro.labels, (QStringList{"熱門", "推薦"}));

    // The quota is 100 here as well, yet a LITE card leaves the data line out.
    const PlanCardFace lite = PlanCardFace::of(plan(2, 5, 990, 30, ""), {});
    EXPECT_EQ(lite.description, "3台設備");
    EXPECT_TRUE(lite.labels.isEmpty());
}

TEST_F(Shop, PurchaseSheetRows)
{
    // The first takes the whole 1990, as its 99900 is capped, so it ranks ahead of the second,
    // worth 100.
    const QList<Coupon> twoUsable = coupons({{1, 0, "99900"}, {2, 0, "100"}});
    const QList<Coupon> noneUsable = coupons({{1, 0, "100", 9999}});
    struct Case
    {
        const char *what;
        QList<Coupon> coupons;
        int index;
        QString couponText;
        PurchaseSheetFace::Tone tone;
        QString payText;
    };
    using Tone = PurchaseSheetFace::Tone;
    // The index counts within the usable coupons. An index without a coupon, -1 or 2 here, means
    // no choice and the full price. Tone::error goes with a chosen coupon and does not mean a
    // failure.
    const Case cases[] = {
        {"coupon above the price pays nothing", twoUsable, 0, "-¥19.90", Tone::error, "¥0.00"},
        {"the second coupon", twoUsable, 1, "-¥1.00", Tone::error, "¥18.90"},
        {"choice cleared: the count", twoUsable, -1, "2張可用", Tone::normal, "¥19.90"},
        {"index past the list: the count", twoUsable, 2, "2張可用", Tone::normal, "¥19.90"},
        {"none usable", noneUsable, -1, "無可用", Tone::disabled, "¥19.90"},
        {"no coupons", {}, -1, "無可用", Tone::disabled, "¥19.90"},
    };
    for (const Case &c : cases) {
        const PurchaseSheetFace face = PurchaseSheetFace::of(1990, rankCoupons(c.coupons, 1990, now), c.index);
        EXPECT_EQ(face.couponText, c.couponText) << c.what;
        EXPECT_EQ(face.couponTone, c.tone) << c.what;
        EXPECT_EQ(face.payText, c.payText) << c.what;
    }
}

TEST_F(Shop, CouponTabs)
{
    // The state alone picks the tab: 0 unspent, 1 used, 2 and 3 expired, while 9 appears in none.
    const QList<Coupon> list = coupons({
        {1, 0, "100", 0, "2024-05-01T00:00:00Z", 0},
        {2, 0, "100", 0, "2024-01-01T00:00:00Z", 1, "2024-02-01T00:00:00Z"},
        {3, 0, "100", 0, "2024-02-01T00:00:00Z", 2},
        {4, 0, "100", 0, "2024-04-01T00:00:00Z", 0},
        {5, 0, "100", 0, "2024-03-01T00:00:00Z", 3},
        {6, 0, "100", 0, "2024-01-01T00:00:00Z", 1, "2024-02-20T00:00:00Z"},
        {7, 0, "100", 0, "2024-01-01T00:00:00Z", 9},
        {8, 0, "100", 0, "2024-01-01T00:00:00Z", 0}, // expired but unspent: stays unspent
    });
    const CouponTabs tabs = CouponTabs::of(list);
    const auto idsOf = [](const QList<Coupon> &coupons) {
        QList<qint64> list;
        for (const Coupon &c : coupons)
            list << c.id();
        return list;
    };
    EXPECT_EQ(idsOf(tabs.unspent), (QList<qint64>{1, 4, 8}));
    // Latest update first: id 6 changed on 20 February, id 2 on the 1st.
    EXPECT_EQ(idsOf(tabs.used), (QList<qint64>{6, 2}));
    // Latest expiry first: March before February.
    EXPECT_EQ(idsOf(tabs.expired), (QList<qint64>{5, 3}));
}

namespace {
constexpr qint64 MB = 1048576;
// 64 bits are needed: 10 * GB is 10737418240, too large for a 32-bit int.
constexpr qint64 GB = 1024 * MB;

UserPlan userPlan(qint64 quota, qint64 used)
{
    return UserPlan::fromJson(QJsonObject{{"type", 1},
                                          {"duration", 86400 * 30},
                                          {"dataQuota", quota},
                                          {"dataUsed", used},
                                          {"maxDevices", 3},
                                          {"state", 0}});
}
} // namespace

TEST_F(Shop, UserPlanAmounts)
{
    struct Case
    {
        const char *what;
        qint64 quota, used;
        QString usedText, remainingText;
    };
    const Case cases[] = {
        {"all of it: .0 kept, the quota in the same form", 10 * GB, 10 * GB, "已用 10.0GB", "剩餘 0MB / 共 10.0GB"},
        {"just short reads one step less", 10 * GB, 10200 * MB, "已用 9.9GB", "剩餘 40MB / 共 10.0GB"},
        {"within a MB of the quota counts the next MB", 10 * GB, 10 * GB - MB / 2, "已用 10.0GB",
         "剩餘 0MB / 共 10.0GB"},
        {"half", 10 * GB, 5 * GB, "已用 5.0GB", "剩餘 5.0GB / 共 10.0GB"},
        {"odd quota keeps its decimal", 1536 * MB, 100 * MB, "已用 100MB", "剩餘 1.4GB / 共 1.5GB"},
    };
    for (const Case &c : cases) {
        const UserPlanFace face = UserPlanFace::of(userPlan(c.quota, c.used), now);
        EXPECT_TRUE(face.hasQuota) << c.what;
        EXPECT_EQ(face.used, c.usedText) << c.what;
        EXPECT_EQ(face.remaining, c.remainingText) << c.what;
    }
}

TEST_F(Shop, UserPlanValidityAndState)
{
    const auto face = [](QJsonObject json) {
        json.insert("type", json.value("type").toInt(1));
        json.insert("dataQuota", json.value("dataQuota").toInteger(0));
        json.insert("dataUsed", 0);
        json.insert("maxDevices", 2);
        json.insert("state", json.value("state").toInt(0));
        if (!json.contains("duration"))
            json.insert("duration", 0);
        return UserPlanFace::of(UserPlan::fromJson(json), now);
    };
    const UserPlanFace unlimited = face({{"duration", -1}, {"type", 0}});
    EXPECT_EQ(unlimited.name, "免費");
    EXPECT_EQ(unlimited.validity, "無期限");
    EXPECT_TRUE(unlimited.active);
    EXPECT_FALSE(unlimited.hasQuota);

    EXPECT_EQ(face({{"duration", 30 * 86400}}).validity, "30天");

    const UserPlanFace ended = face({{"expiresAt", "2024-02-01T00:00:00Z"},
                                     {"dataNextResetAt", "2024-03-05T00:00:00Z"}});
    EXPECT_EQ(ended.ended, "已過期");
    EXPECT_FALSE(ended.active);
    EXPECT_TRUE(ended.reset.isEmpty()); // only a plan in force resets
    EXPECT_EQ(ended.devices, "2台設備");

    // A trial a purchase replaced: ended by the service, its end still ahead.
    const UserPlanFace replaced = face({{"type", 4}, {"expiresAt", "2024-04-01T00:00:00Z"}, {"state", 2}});
    EXPECT_EQ(replaced.ended, "已結束");
    EXPECT_FALSE(replaced.active);
    EXPECT_EQ(face({{"type", 4}, {"expiresAt", "2024-02-01T00:00:00Z"}, {"state", 2}}).ended, "已過期");

    const UserPlanFace running = face({{"expiresAt", "2024-04-01T00:00:00Z"},
                                       {"dataNextResetAt", "2024-03-05T00:00:00Z"}});
    EXPECT_TRUE(running.active);
    EXPECT_EQ(running.ended, "");
    const QString resetAt = QDateTime::fromString("2024-03-05T00:00:00Z", Qt::ISODate)
                                .toLocalTime()
                                .toString("yyyy-MM-dd HH:mm:ss");
    EXPECT_EQ(running.reset, "於 " + resetAt + " 重置");
}
