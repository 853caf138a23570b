#include "core/json_file_preferences.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>
#include "wait.h"

using namespace ravo;

TEST(Preferences, ReadsSeeWritesAtOnceAndTypesAreStrict)
{
    MemoryPreferences prefs;
    EXPECT_FALSE(prefs.getString(QStringLiteral("k")));
    auto pending = prefs.setInt(QStringLiteral("k"), 7);
    EXPECT_EQ(prefs.getInt(QStringLiteral("k")), 7); // before the write completes
    EXPECT_TRUE(ravo::test::wait(std::move(pending)));
    EXPECT_THROW(prefs.getString(QStringLiteral("k")), PreferencesTypeError);
    EXPECT_THROW(prefs.getBool(QStringLiteral("k")), PreferencesTypeError);
}

TEST(JsonFilePreferences, EveryTypeSurvivesReopen)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sub/prefs.json"));
    {
        auto prefs = JsonFilePreferences::open(path);
        EXPECT_TRUE(ravo::test::wait(prefs->setString(QStringLiteral("empty"), QString())));
        EXPECT_TRUE(ravo::test::wait(prefs->setString(QStringLiteral("text"), QStringLiteral("中文"))));
        EXPECT_TRUE(ravo::test::wait(prefs->setInt(QStringLiteral("big"), Q_INT64_C(9007199254740993))));
        EXPECT_TRUE(ravo::test::wait(prefs->setBool(QStringLiteral("flag"), false)));
        EXPECT_TRUE(ravo::test::wait(prefs->setBool(QStringLiteral("gone"), true)));
        EXPECT_TRUE(ravo::test::wait(prefs->remove(QStringLiteral("gone"))));
    }
    auto prefs = JsonFilePreferences::open(path);
    EXPECT_EQ(prefs->getString(QStringLiteral("empty")), QString());
    EXPECT_EQ(prefs->getString(QStringLiteral("text")), QStringLiteral("中文"));
    EXPECT_EQ(prefs->getInt(QStringLiteral("big")), Q_INT64_C(9007199254740993));
    EXPECT_EQ(prefs->getBool(QStringLiteral("flag")), false);
    EXPECT_FALSE(prefs->contains(QStringLiteral("gone")));
}

// The file is written on a worker: changes asked for one after another, none awaited before
// the next, land in that order, so the file ends with the last.
TEST(JsonFilePreferences, ChangesNotAwaitedLandInTheOrderAsked)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.json"));
    {
        auto prefs = JsonFilePreferences::open(path);
        std::vector<QCoro::Task<bool>> pending;
        for (int value = 0; value < 50; ++value)
            pending.push_back(prefs->setInt(QStringLiteral("n"), value));
        for (QCoro::Task<bool> &write : pending)
            EXPECT_TRUE(ravo::test::wait(std::move(write)));
    }
    EXPECT_EQ(JsonFilePreferences::open(path)->getInt(QStringLiteral("n")), 49);
}

TEST(JsonFilePreferences, RejectsDocumentsThatAreNotOurs)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.json"));
    for (const QByteArray &content : {QByteArray("{not json"), QByteArray("[1,2]"),
                                      QByteArray(R"({"version":1,"values":{"k":["i","12x"]}})"),
                                      QByteArray(R"({"version":9,"values":{}})")}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        EXPECT_THROW(JsonFilePreferences::open(path), PreferencesOpenError) << content.constData();
    }
}
