/*
 * Tests the settings service on top of a preference store. Values kept per user and encrypted
 * values are ordinary entries under a prefixed key, so the tests write through one accessor and
 * inspect the raw entry through getString() or getInt(). Setters return a task to wait on, and
 * passing nullopt removes the entry. The last test uses init() with a real file in place of the
 * in-memory store.
 */
#include "core/preferences.h"
#include "services/setting_service.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "wait.h"

using namespace ravo;

namespace {
struct Settings : ::testing::Test
{
    SettingService settings{std::make_unique<MemoryPreferences>()};
    const QString key = QStringLiteral("current_plan");
};
} // namespace

TEST_F(Settings, AbsentRemovesAndEmptyIsKept)
{
    EXPECT_TRUE(ravo::test::wait(settings.setString(key, std::nullopt)));
    EXPECT_FALSE(settings.getString(key));
    EXPECT_TRUE(ravo::test::wait(settings.setString(key, QString())));
    EXPECT_EQ(settings.getString(key), QString());
    // The entry is an empty string at this point, so removal has to work whatever type was stored.
    EXPECT_TRUE(ravo::test::wait(settings.setInt(key, std::nullopt)));
    EXPECT_FALSE(settings.getInt(key));
    EXPECT_FALSE(settings.getUserString(key));
    EXPECT_FALSE(settings.getCryptString(key));
}

TEST_F(Settings, UserScopeFollowsTheStoredId)
{
    ravo::test::wait(settings.setUserString(key, QStringLiteral("plan-a")));
    // No id is stored yet, so the user prefix is 0.
    EXPECT_EQ(settings.getString(QStringLiteral("0:current_plan")), QStringLiteral("plan-a"));
    ravo::test::wait(settings.setInt(QStringLiteral("id"), 15));
    // With id 15 the lookup goes to "15:current_plan", which was not written; the value saved
    // under user 0 must not show through.
    EXPECT_FALSE(settings.getUserString(key));
    ravo::test::wait(settings.setUserInt(QStringLiteral("latest_coupon"), 3));
    EXPECT_EQ(settings.getInt(QStringLiteral("15:latest_coupon")), 3);
}

TEST_F(Settings, CryptValuesAreStoredEncrypted)
{
    ravo::test::wait(settings.setCryptString(QStringLiteral("token"), QStringLiteral("s3cr3t")));
    const auto stored = settings.getString(QStringLiteral("crp:token"));
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->contains(QStringLiteral("s3cr3t")));
    EXPECT_EQ(settings.getCryptString(QStringLiteral("token")), QStringLiteral("s3cr3t"));

    ravo::test::wait(settings.setString(QStringLiteral("crp:token"), QStringLiteral("garbage!")));
    // Text that cannot be decrypted reads as absent instead of throwing or being returned raw.
    EXPECT_FALSE(settings.getCryptString(QStringLiteral("token")));
    ravo::test::wait(settings.setCryptString(QStringLiteral("token"), std::nullopt));
    EXPECT_FALSE(settings.getString(QStringLiteral("crp:token")));
}

TEST(SettingServiceInit, ValuesSurviveRestartAndCorruptFileIsKeptAside)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.json"));
    {
        auto settings = ravo::test::wait(SettingService::init(path));
        ravo::test::wait(settings->setBool(QStringLiteral("dark_theme"), true));
        ravo::test::wait(settings->setCryptString(QStringLiteral("token"), QStringLiteral("t")));
    }
    {
        auto settings = ravo::test::wait(SettingService::init(path));
        EXPECT_EQ(settings->getBool(QStringLiteral("dark_theme")), true);
        EXPECT_EQ(settings->getCryptString(QStringLiteral("token")), QStringLiteral("t"));
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The hex escape ends before "g", which is no hex digit, so the file starts with byte 1 and
    // then "garbage".
    file.write("\x01garbage");
    file.close();

    // An unreadable file must not stop the start: init() gives a service with no values and moves
    // the old content to a backup.
    auto settings = ravo::test::wait(SettingService::init(path));
    EXPECT_FALSE(settings->getBool(QStringLiteral("dark_theme")));
    // The end of the backup's name varies, so it is found by pattern.
    const QStringList backups = QDir(dir.path()).entryList({QStringLiteral("preferences.json.corrupt-*")});
    ASSERT_EQ(backups.size(), 1);
    QFile backup(dir.filePath(backups.first()));
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    EXPECT_EQ(backup.readAll(), QByteArray("\x01garbage"));
}
