/*
 * Checks the two preference stores, one in memory and one in a JSON file. Setters return a task
 * that tells whether the write succeeded, while getters answer at once with an optional that is
 * empty when the key is absent or holds another type. The file tests write through one store, then
 * open the same path again and compare what comes back. Others put raw content in the file first,
 * to show which damage costs a single value and which makes open() throw.
 */
#include "core/json_file_preferences.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>
#include "wait.h"

using namespace ravo;

namespace {

// Everything the app logs while alive.
class LogCapture
{
public:
    // Clears the shared lines, then installs the handler and keeps the previous one. Only one
    // capture may live at a time, since a second would wipe the first one's lines.
    LogCapture() { s_lines.clear(), m_previous = qInstallMessageHandler(&LogCapture::handle); }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    QString all() const { return s_lines.join(u'\n'); }

private:
    // Lines are kept and not passed on, so nothing reaches the usual log output during a capture.
    static void handle(QtMsgType, const QMessageLogContext &, const QString &line) { s_lines << line; }
    // Static because Qt takes a plain function pointer as handler, which cannot carry an object.
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

// Replaces the whole file; the content is flushed when the QFile goes out of scope, so a store can
// open it right after the call. The folder must exist.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(content), content.size());
}

// A file that cannot be opened reads as empty, just like an empty one.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(Preferences, ReadsSeeWritesAtOnce)
{
    MemoryPreferences prefs;
    EXPECT_FALSE(prefs.getString(QStringLiteral("k")));
    // The task is held, not awaited, so that the read below comes before its completion is waited
    // for.
    auto pending = prefs.setInt(QStringLiteral("k"), 7);
    EXPECT_EQ(prefs.getInt(QStringLiteral("k")), 7); // before the write completes
    EXPECT_TRUE(ravo::test::wait(std::move(pending)));
}

// Each stored type read through every other getter: the value reads as absent and is gone,
// the rest of the store stays, and the log names the key, never the value.
TEST(Preferences, AValueOfAnotherTypeIsDroppedByKeyAndTheRestKept)
{
    struct Case
    {
        const char *stored;
        std::function<QCoro::Task<bool>(Preferences &)> write;
        // Takes a const store although a mismatched read drops the value: the getters are const.
        // The first wrong getter meets the stored value, the second finds the key already gone.
        std::function<bool(const Preferences &)> readsAbsent; // through the getters of other types
    };
    const QString key = QStringLiteral("id");
    const Case cases[] = {
        {"text", [&](Preferences &p) { return p.setString(key, QStringLiteral("secret-15")); },
         [&](const Preferences &p) { return !p.getInt(key) && !p.getBool(key); }},
        {"integer", [&](Preferences &p) { return p.setInt(key, 9876543); },
         [&](const Preferences &p) { return !p.getString(key) && !p.getBool(key); }},
        {"boolean", [&](Preferences &p) { return p.setBool(key, true); },
         [&](const Preferences &p) { return !p.getString(key) && !p.getInt(key); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        MemoryPreferences prefs;
        // A bystander entry, to show that dropping one key leaves the others.
        ASSERT_TRUE(ravo::test::wait(prefs.setString(QStringLiteral("udid"), QStringLiteral("kept"))));
        ASSERT_TRUE(ravo::test::wait(c.write(prefs)));
        // Started after the writes, so it holds only what the mismatched reads log.
        LogCapture log;
        EXPECT_TRUE(c.readsAbsent(prefs));
        EXPECT_FALSE(prefs.contains(key)) << "dropped";
        EXPECT_EQ(prefs.getString(QStringLiteral("udid")), QStringLiteral("kept"));
        EXPECT_TRUE(log.all().contains(key)) << log.all().toStdString();
        // Each round looks for all three values, not just the one it stored.
        for (const char *value : {"secret-15", "9876543", "true"})
            EXPECT_FALSE(log.all().contains(QLatin1String(value))) << log.all().toStdString();
    }
}

TEST(JsonFilePreferences, EveryTypeSurvivesReopen)
{
    QTemporaryDir dir;
    // The folder "sub" does not exist yet, so the store has to create it.
    const QString path = dir.filePath(QStringLiteral("sub/prefs.json"));
    {
        auto prefs = JsonFilePreferences::open(path);
        // An empty string must come back as present but empty; an absent key would give an empty
        // optional, which does not equal QString().
        EXPECT_TRUE(ravo::test::wait(prefs->setString(QStringLiteral("empty"), QString())));
        EXPECT_TRUE(ravo::test::wait(prefs->setString(QStringLiteral("text"), QStringLiteral("中文"))));
        // This is 2^53 + 1, which a double cannot hold: stored as a plain JSON number read through
        // a double, it would come back as 9007199254740992.
        EXPECT_TRUE(ravo::test::wait(prefs->setInt(QStringLiteral("big"), Q_INT64_C(9007199254740993))));
        // False is stored on purpose: it must read back as a value, not as an absent key.
        EXPECT_TRUE(ravo::test::wait(prefs->setBool(QStringLiteral("flag"), false)));
        EXPECT_TRUE(ravo::test::wait(prefs->setBool(QStringLiteral("gone"), true)));
        EXPECT_TRUE(ravo::test::wait(prefs->remove(QStringLiteral("gone"))));
    }
    // The first store went out of scope with the block above, so these values come from the file.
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
        // Waiting starts only after all 50 writes have been asked for. Tasks can only be moved,
        // hence the reference and the move.
        for (QCoro::Task<bool> &write : pending)
            EXPECT_TRUE(ravo::test::wait(std::move(write)));
    }
    EXPECT_EQ(JsonFilePreferences::open(path)->getInt(QStringLiteral("n")), 49);
}

// A file edited by hand or left by another version: the values that do not read are dropped
// one by one, the rest open; the next write leaves a file without them.
TEST(JsonFilePreferences, ValuesThatDoNotReadAreDroppedAndTheStoreOpens)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.json"));
    // Each value is a pair of type tag and content: "s" with text, "i" with the digits as text,
    // "b" with a JSON boolean. Of the ten entries the first three fit; the other seven fail by
    // content, tag, shape or length.
    writeFile(path, R"({"version":1,"values":{
        "udid":["s","device-1"], "id":["i","15"], "dark_theme":["b",true],
        "bad_number":["i","12x"], "unknown_tag":["q","v1"], "bare":"v2", "short":["s"],
        "bool_as_text":["b","true"], "text_as_number":["s",5], "long":["s","a","b"]}})");
    // Must start before open(), which is where bad values are dropped and logged.
    LogCapture log;
    auto prefs = JsonFilePreferences::open(path);
    EXPECT_EQ(prefs->keys().size(), 3) << prefs->keys().join(u',').toStdString();
    EXPECT_EQ(prefs->getString(QStringLiteral("udid")), QStringLiteral("device-1"));
    EXPECT_EQ(prefs->getInt(QStringLiteral("id")), 15);
    EXPECT_EQ(prefs->getBool(QStringLiteral("dark_theme")), true);
    EXPECT_TRUE(log.all().contains(QStringLiteral("bad_number"))) << log.all().toStdString();
    EXPECT_FALSE(log.all().contains(QStringLiteral("12x"))) << "values are never logged";

    // Any write will do: it saves the whole store, so the dropped entries vanish from the file
    // too.
    ASSERT_TRUE(ravo::test::wait(prefs->setBool(QStringLiteral("hide_app"), false)));
    EXPECT_FALSE(readFile(path).contains("bad_number"));
    // The three values that were read plus hide_app.
    EXPECT_EQ(JsonFilePreferences::open(path)->keys().size(), 4);
}

// Damage to the document as a whole makes open() throw instead of starting with an empty store:
// broken JSON, an array at the top, an empty file, values that are not an object, or version 9. A
// missing file is different and opens normally, as the tests above rely on.
TEST(JsonFilePreferences, RejectsDocumentsThatAreNotOurs)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.json"));
    for (const QByteArray &content : {QByteArray("{not json"), QByteArray("[1,2]"), QByteArray(""),
                                      QByteArray(R"({"version":1,"values":[]})"),
                                      QByteArray(R"({"version":9,"values":{}})")}) {
        writeFile(path, content);
        EXPECT_THROW(JsonFilePreferences::open(path), PreferencesOpenError) << content.constData();
    }
}
