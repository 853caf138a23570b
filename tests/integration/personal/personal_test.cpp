// The personal centre's controllers against the emulator: the device list and signing a
// device out, the share page's figures, the account panel's entries and badges.
#include "app_world.h"

#include "controllers/personal/devices_controller.h"
#include "controllers/personal/personal_controller.h"
#include "controllers/personal/redeem_form.h"
#include "controllers/personal/share_controller.h"
#include "core/navigator.h"
#include "services/user_service.h"

#include "qt_printers.h"
#include "wait.h"

#include "models/user_profile.h"

#include <QCoro/QCoroTimer>
#include <QRegularExpression>

#include <algorithm>
#include <QUuid>

using namespace ravo;
using namespace ravo::testing;
using namespace std::chrono_literals;

namespace {

// The names in list order, as a copy, so a list taken before a removal can still be compared with
// later ones. The order matters too: a position found here is also used as an index into
// devices().
QStringList names(const DevicesController &devices)
{
    QStringList list;
    for (const models::Device &device : devices.list())
        list << device.name();
    return list;
}

// The first device of that name, by value. When none matches, the failure is recorded but does not
// stop the test, which goes on with an empty device.
models::Device named(const DevicesController &devices, const QString &name)
{
    for (const models::Device &device : devices.list()) {
        if (device.name() == name)
            return device;
    }
    ADD_FAILURE() << "no device " << name.toStdString();
    return {};
}

// Reloads until `done` holds (the removal is not awaited, so it may land after a reload
// sent right away), at most a few seconds.
template<class Done>
bool reloadUntil(DevicesController &devices, Done done)
{
    // Twenty rounds with 150 ms between them make 3 s of sleeping plus the reloads. `done` is
    // asked right after each reload, so a removal that has already landed costs no sleep.
    for (int attempt = 0; attempt < 20; ++attempt) {
        test::wait(devices.load(true));
        if (done())
            return true;
        test::wait(QCoro::sleepFor(150ms));
    }
    return false;
}

class PersonalTest : public AppWorld
{
protected:
    void SetUp() override
    {
        // The base is set up before the services start, so a test body can sign in and build
        // controllers on `registry` straight away.
        AppWorld::SetUp();
        startServices();
    }
};

} // namespace

TEST_F(PersonalTest, DevicesLoadAndASignedOutDeviceLeavesAtOnce)
{
    signIn(QStringLiteral("10000001"));
    DevicesController devices(registry);
    EXPECT_TRUE(test::wait(devices.load(true)));
    const QStringList listed = names(devices);
    // Only presence is checked, so the account may list further devices, such as the one signing
    // in here.
    for (const char *seeded : {"MacBook Pro", "Windows PC", "iPhone 15"})
        EXPECT_TRUE(listed.contains(QLatin1String(seeded))) << listed.join(',').toStdString();
    const auto current = std::count_if(devices.list().begin(), devices.list().end(),
                                       [](const models::Device &device) { return device.current(); });
    EXPECT_EQ(current, 1);

    // Relies on devices() keeping the order of list(), from which names() was built.
    const QVariantMap card = devices.devices().at(int(listed.indexOf(QStringLiteral("iPhone 15")))).toMap();
    EXPECT_EQ(card.value(QStringLiteral("icon")).toString(), QStringLiteral("phone_iphone"));
    // Only the shape can be fixed, as the time varies: a date and a time to the second with one
    // space between. An ISO text with a "T" in the middle would fail.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"))
                    .match(card.value(QStringLiteral("activity")).toString())
                    .hasMatch())
        << card.value(QStringLiteral("activity")).toString().toStdString();

    // named() hands over a copy, so the argument stays valid while the handler takes the entry out
    // of the list.
    devices.onDeviceDeleted(named(devices, QStringLiteral("Windows PC")));
    // Before anything was awaited: the list and the message do not wait for the service.
    EXPECT_FALSE(names(devices).contains(QStringLiteral("Windows PC")));
    EXPECT_EQ(devices.list().size(), listed.size() - 1);
    // Stops the test here, since last() must not be called on an empty list.
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(messages.last(), QStringLiteral("Windows PC 已刪除"));

    // A forced load fetches the list again, so this shows that the removal reached the service and
    // was not just a change to the local list.
    EXPECT_TRUE(reloadUntil(devices, [&] { return !names(devices).contains(QStringLiteral("Windows PC")); }))
        << "the service still lists it";
    EXPECT_EQ(devices.list().size(), listed.size() - 1);
}

TEST_F(PersonalTest, ARefusedRemovalIsNotReportedAndTheDeviceComesBack)
{
    // A new random id on each run gives a fresh account, whose one device is the one running the
    // test.
    signUpNewDevice(QUuid::createUuid().toString(QUuid::WithoutBraces));
    DevicesController devices(registry);
    test::wait(devices.load(true));
    ASSERT_EQ(devices.list().size(), 1);
    // Copied because the removal empties the list, while the name is still needed for the checks
    // below.
    const models::Device self = devices.list().first();
    ASSERT_TRUE(self.current());

    // The service refuses to sign out the device asking (-403).
    const qsizetype shown = messages.size();
    devices.onDeviceDeleted(self);
    EXPECT_TRUE(devices.list().isEmpty());
    // Leaves time for the refusal to arrive; a message about it would be there by now.
    test::wait(QCoro::sleepFor(500ms));
    // mid(shown) leaves out what sign-up may have shown. Comparing the whole rest means a second
    // message, such as one for the refusal, fails the test.
    EXPECT_EQ(messages.mid(shown), QStringList{self.name() + QStringLiteral(" 已刪除")}) << "no failure shown";

    test::wait(devices.load(true));
    EXPECT_EQ(names(devices), QStringList{self.name()});
}

TEST_F(PersonalTest, TheSharePageShowsTheAccountsFigures)
{
    signIn(QStringLiteral("10000001"));
    ShareController share(registry);
    EXPECT_TRUE(test::wait(share.load(true)));
    EXPECT_EQ(share.inviteCode(), QStringLiteral("DEMO01"));
    // Just the end is compared, because the host in front depends on where the service runs.
    EXPECT_TRUE(share.url().endsWith(QStringLiteral("/i/DEMO01"))) << share.url().toStdString();
    EXPECT_TRUE(share.message().contains(share.url()));
    EXPECT_FALSE(share.rules().isEmpty());
    EXPECT_EQ(share.inviteUsers(), 3);
    EXPECT_EQ(share.rewards(), 21);
}

TEST_F(PersonalTest, AbsentShareMembersAreEmptyOrZero)
{
    signIn(QStringLiteral("10000001"));
    ShareController share(registry);
    // Set before the load, so that the answer for this path holds `url` alone. The other members
    // are missing altogether, not null or empty, and the load must still succeed.
    rewriter->path = QStringLiteral("/share/info");
    rewriter->result = QJsonObject{{"url", "https://ravo.example/i/X"}};
    EXPECT_TRUE(test::wait(share.load(true)));
    EXPECT_EQ(share.url(), QStringLiteral("https://ravo.example/i/X"));
    EXPECT_EQ(share.message(), QString());
    EXPECT_EQ(share.rules(), QString());
    EXPECT_EQ(share.inviteUsers(), 0);
    EXPECT_EQ(share.rewards(), 0);
}

TEST_F(PersonalTest, TheEntriesFollowTheProfile)
{
    signUpNewDevice(QUuid::createUuid().toString(QUuid::WithoutBraces));
    PersonalController personal(registry);
    // Flattens the groups into one list of titles. It asks the controller anew on each call, so
    // the same lambda serves before and after the profile changes.
    const auto titles = [&] {
        QStringList list;
        for (const QVariant &group : personal.groups()) {
            for (const QVariant &entry : group.toList())
                list << entry.toMap().value(QStringLiteral("title")).toString();
        }
        return list;
    };
    EXPECT_EQ(personal.emailText(), QStringLiteral("未綁定電郵"));
    EXPECT_TRUE(titles().contains(QStringLiteral("綁定電郵")));
    EXPECT_TRUE(titles().contains(QStringLiteral("設置密碼")));

    int changes = 0;
    QObject::connect(&personal, &PersonalController::profileChanged, [&] { ++changes; });
    models::UserProfile bound;
    bound.email = QStringLiteral("me@ravo.test");
    bound.passwordSet = true;
    // The profile goes straight into the user service and nothing is called on the controller,
    // which has to follow through its own connection. The checks come without a wait, so it must
    // do so at once.
    user().update(bound);
    EXPECT_GT(changes, 0);
    EXPECT_EQ(personal.emailText(), QStringLiteral("me@ravo.test"));
    // The whole list in order: the entry for binding an address is gone, and the one for setting a
    // password now offers to change it.
    EXPECT_EQ(titles(), (QStringList{"套餐", "訂單", "設備", "優惠券", "兌換碼", "變更密碼", "填寫邀請碼"}));
}

TEST(PersonalBadge, OneBadgePerPaidLevel)
{
    struct Case
    {
        int level;
        bool dark;
        const char *image;
    };
    // Levels do not follow the order of the badges: 5 is lite, 1 is pro and 2 is premium. The
    // levels 0, -1, 3 and 4 give an empty text, so no image is shown.
    const Case cases[] = {
        {5, false, "qrc:/Ravo/assets/images/lite.svg"},   {1, false, "qrc:/Ravo/assets/images/pro.svg"},
        {2, false, "qrc:/Ravo/assets/images/premium.svg"}, {2, true, "qrc:/Ravo/assets/images/premium_dark.svg"},
        {5, true, "qrc:/Ravo/assets/images/lite_dark.svg"}, {0, false, ""},
        {-1, true, ""},                                    {3, false, ""},
        {4, false, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PersonalController::badgeImage(c.level, c.dark), QLatin1String(c.image)) << c.level << c.dark;
}

TEST(RedeemLink, OnlyARouteOfThisAppIsFollowed)
{
    const std::vector<RouteDef> routes{{QStringLiteral("/personal/plans"), QStringLiteral("UserPlansPage"), {}, {}},
                                       {QStringLiteral("/plans"), QStringLiteral("PlansPage"), {}, {}}};
    struct Case
    {
        const char *link;
        const char *path; // empty: not followed
    };
    const Case cases[] = {
        {"/personal/plans", "/personal/plans"},
        {"ravo:///plans?level=1", "/plans"},
        {"https://evil.example/personal/plans", ""},
        {"//evil.example/personal/plans", ""},
        {"javascript:alert(1)", ""},
        {"file:///personal/plans", ""},
        {"/not/a/route", ""},
        {"ravo:///unknown", ""},
        {"personal/plans", ""},
        {"", ""},
    };
    for (const Case &c : cases) {
        const auto route = RedeemForm::followableRoute(QString::fromUtf8(c.link), routes);
        // No route becomes an empty QString, which equals the empty `path` of the refused cases.
        EXPECT_EQ(route ? route->path : QString(), QLatin1String(c.path)) << c.link;
    }
    // The query ends up in the parameters as text, "1" and not the number 1.
    EXPECT_EQ(RedeemForm::followableRoute(QStringLiteral("ravo:///plans?level=1"), routes)->params,
              (QVariantMap{{"level", "1"}}));
}

TEST(RedeemCode, SixOrMoreLettersOrDigits)
{
    // An empty result means valid. "ravo30" has exactly the six characters needed, and lower case
    // is accepted.
    for (const char *good : {"RAVO30DAYS", "ravo30", "ABCDEF0123456789"})
        EXPECT_EQ(RedeemForm::validate(QLatin1String(good)), QString()) << good;
    // "ABC12" is one character short. The trailing newline would slip past a pattern that ends in
    // a plain `$`, and the last code has six letters, but none from the Latin alphabet.
    for (const char *bad : {"", "ABC12", "RAVO-30D", "RAVO 30", "RAVO30\n", "兌換碼兌換碼"})
        EXPECT_EQ(RedeemForm::validate(QString::fromUtf8(bad)), QStringLiteral("請輸入有效的兌換碼")) << bad;
}
