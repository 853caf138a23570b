/*
 * Builds coupons from JSON and checks the display texts that CouponFace::of derives from them: the
 * value split into prefix, number and suffix, the spending threshold, the expiry line and the hint
 * on why a coupon cannot be used. The current time is passed in, so results do not depend on when
 * the tests run.
 */
#include "models/coupon_face.h"

#include <QJsonObject>
#include <gtest/gtest.h>

using namespace ravo::models;

namespace {

// Fixed at noon UTC; the expiry cases are offsets from it.
const QDateTime now = QDateTime::fromString(QStringLiteral("2024-03-01T12:00:00Z"), Qt::ISODate);

// The defaults give an unspent coupon that expires well after now, so a test states just what it
// varies.
Coupon coupon(int type, const QString &discount, qint64 amount, const QString &expiresAt = "2024-06-30T00:00:00Z",
              int state = 0)
{
    return Coupon::fromJson(QJsonObject{{"id", 1},
                                        {"type", type},
                                        {"state", state},
                                        {"title", "coupon"},
                                        {"discount", discount},
                                        {"updatedAt", "2024-01-01T00:00:00Z"},
                                        {"expiresAt", expiresAt},
                                        {"amount", amount}});
}

} // namespace

TEST(CouponFace, ValueAndThreshold)
{
    struct Case
    {
        int type;
        QString discount;
        qint64 amount;
        QString prefix, number, suffix, threshold;
    };
    // For type 0 the discount is in hundredths: 1050 is 10.5 and shows as 11, rounded up. The
    // threshold drops its fraction instead, so 2990 shows as 29, and 0 means no threshold. For
    // type 1 the two digits are split, 85 into "8" and ".5折", and a trailing zero is left out.
    const Case cases[] = {
        {0, "1050", 2990, "¥", "11", "", "滿29元可用"},
        {0, "500", 0, "¥", "5", "", "無門檻"},
        {1, "85", 0, "", "8", ".5折", "無門檻"},
        {1, "80", 10000, "", "8", "折", "滿100元可用"},
        {1, "8", 0, "", "0", ".8折", "無門檻"}, // stored as "08"
    };
    for (const Case &c : cases) {
        const CouponFace face = CouponFace::of(coupon(c.type, c.discount, c.amount), now);
        EXPECT_EQ(face.prefix, c.prefix) << c.discount.toStdString();
        EXPECT_EQ(face.number, c.number) << c.discount.toStdString();
        EXPECT_EQ(face.suffix, c.suffix) << c.discount.toStdString();
        EXPECT_EQ(face.threshold, c.threshold) << c.discount.toStdString();
    }
}

TEST(CouponFace, ExpiryLine)
{
    struct Case
    {
        QDateTime expires;
        QString text;
        bool urgent;
    };
    // One second past is already expired. Adding 25 hours gives 13:00 UTC on 2 March, which is far
    // enough ahead to show a date and not be urgent.
    const Case cases[] = {
        {now.addSecs(-1), "已過期", true},
        {now.addSecs(3 * 3600), "今日到期", true},
        {now.addSecs(25 * 3600), "2024-03-02到期", false},
    };
    for (const Case &c : cases) {
        const CouponFace face = CouponFace::of(coupon(0, "100", 0, c.expires.toString(Qt::ISODate)), now);
        EXPECT_EQ(face.expiry, c.text);
        EXPECT_EQ(face.expiryUrgent, c.urgent);
    }
}

TEST(CouponFace, StateHint)
{
    struct Case
    {
        int state;
        QDateTime expires;
        QString hint;
        bool disabled;
    };
    // The state is decided first and the date matters just for state 0. A coupon with state 0 and
    // a future date has no fault of its own, so it gets the remaining hint, the one case that sets
    // the disabled flag.
    const Case cases[] = {
        {1, now.addDays(5), "已使用", false},
        {3, now.addDays(5), "已失效", false},
        {2, now.addDays(5), "已過期", false},
        {0, now.addSecs(-1), "已過期", false},  // unspent but past its date
        {1, now.addSecs(-1), "已使用", false},  // used wins over the date
        {0, now.addDays(5), "不符合使用條件", true}, // valid, but not for this purchase
    };
    for (const Case &c : cases) {
        const CouponFace face = CouponFace::of(coupon(0, "100", 0, c.expires.toString(Qt::ISODate), c.state), now);
        EXPECT_EQ(face.stateHint, c.hint) << c.state;
        EXPECT_EQ(face.stateHintDisabled, c.disabled) << c.state;
    }
}
