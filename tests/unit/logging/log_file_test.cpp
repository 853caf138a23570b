/*
 * Follows log lines from the logging call to the files on disk. LogFile appends to a current file
 * and moves full ones to numbered names, and tail reads back across them. redactSecrets is checked
 * by itself on a table of lines, and the last test joins the parts: messages logged through Qt
 * categories must arrive filtered by level and with their secrets masked. Each test that writes
 * files does so in its own temporary folder.
 */
#include "util/log_file.h"
#include "util/log_redaction.h"
#include "util/logger.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace ravo;

namespace {

// A file that cannot be opened gives an empty string. Checks that some text is absent would then
// pass, so they need a check for expected text beside them.
QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Keeps just the permission bits; -1 for a failed stat matches no real mode.
int mode(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

TEST(LogFileTest, RotatesIntoAFewFilesOfAboutTheSize)
{
    QTemporaryDir dir;
    // At most 1000 bytes per file and three files in all, the current one included.
    LogFile log(dir.filePath("logs"), 1000, 3);
    // A line takes 10 + 40 characters and a line break, so 200 lines make about 10200 bytes, far
    // more than three files hold; the oldest must be dropped.
    for (int i = 0; i < 200; ++i)
        log.write(QStringLiteral("line %1 ").arg(i, 4, 10, QChar(u'0')) + QString(40, u'x'));
    const QDir logs(dir.filePath("logs"));
    EXPECT_EQ(logs.entryList(QDir::Files, QDir::Name), QStringList({"ravovpn.1.log", "ravovpn.2.log", "ravovpn.log"}));
    for (const QString &name : logs.entryList(QDir::Files))
        EXPECT_LE(QFileInfo(logs.filePath(name)).size(), 1000) << name.toStdString();
    EXPECT_TRUE(readAll(log.currentPath()).contains("line 0199 "));

    // The tail reaches back into the previous file when the current one is short.
    const qsizetype inCurrent = readAll(log.currentPath()).count(u'\n');
    // Asks for two lines more than the current file has. If it holds 10, the tail has 12 lines,
    // 0188 to 0199, and the first number is 199 - 10 - 1 = 188.
    const QStringList tail = log.tail(int(inCurrent) + 2);
    ASSERT_EQ(tail.size(), inCurrent + 2);
    EXPECT_TRUE(tail.last().startsWith("line 0199 "));
    EXPECT_TRUE(tail.first().startsWith(QStringLiteral("line %1 ").arg(199 - inCurrent - 1, 4, 10, QChar(u'0'))))
        << tail.first().toStdString();
    EXPECT_EQ(log.tail(0), QStringList());
}

TEST(LogFileTest, OnlyTheOwnerReadsFolderAndFiles)
{
    QTemporaryDir dir;
    // Under this mask new files are normally readable by everyone, so the strict modes below must
    // come from LogFile. The mask applies to the whole process, hence its restoring.
    const mode_t old = ::umask(022);
    const QString folder = dir.filePath("state/Ravo/RavoVPN");
    QDir().mkpath(folder);
    // A file an older version left readable to all is tightened, not trusted.
    QFile earlier(QDir(folder).filePath("ravovpn.log"));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier run\n");
    earlier.close();
    ASSERT_TRUE(earlier.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::ReadGroup));

    // With 40 bytes per file, "earlier run" and the first line fit together (12 + 23 = 35). The
    // second line needs 37 more and forces a rotation, so ravovpn.1.log is the file that was
    // readable before.
    LogFile log(folder, 40, 2);
    log.write(QStringLiteral("first line of this run"));
    log.write(QStringLiteral("second line, rotated into a new file"));
    ::umask(old);
    EXPECT_EQ(mode(folder), 0700);
    EXPECT_EQ(mode(log.currentPath()), 0600);
    EXPECT_EQ(mode(QDir(folder).filePath("ravovpn.1.log")), 0600);
    EXPECT_EQ(log.tail(10), QStringList({"earlier run", "first line of this run", "second line, rotated into a new file"}));
}

TEST(LogFileTest, AnUnwritableFolderDropsLinesQuietly)
{
    QTemporaryDir dir;
    // A regular file stands where a parent folder is needed, so creating the log folder fails even
    // for root, whom permission bits would not stop.
    QFile blocker(dir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    LogFile log(dir.filePath("file/logs"));
    log.write(QStringLiteral("nowhere to go"));
    EXPECT_EQ(log.tail(5), QStringList());
}

TEST(LogRedactionTest, NoSecretSurvives)
{
    const struct {
        const char *line;
        const char *redacted;
    } cases[] = {
        {"token=abc123&id=7", "token=***&id=7"},
        {R"(params: {"token":"s3cr3t","id":7})", R"(params: {"token":"***","id":7})"},
        {R"({"password": "hunter2", "username": "10000001"})", R"({"password": "***", "username": "10000001"})"},
        {"Authorization: Bearer eyJhbGciOi.x.y", "Authorization: ***"},
        {"session_token: 0f0f0f", "session_token: ***"},
        {"api-key=K1 next", "api-key=*** next"},
        {"start rv-ss-local -s 1.2.3.4 -p 8388 -k p@ss -m aes-256-cfb", "start rv-ss-local -s 1.2.3.4 -p 8388 -k *** -m aes-256-cfb"},
        {"profile ssr://MTI3LjAuMC4xOjgzODg6b3JpZ2lu done", "profile ssr://*** done"},
        {"uri ss://YWVzOnB3@1.2.3.4:8388", "uri ss://***"},
        {"GET https://user:pw@api.ravo.test/x", "GET https://***@api.ravo.test/x"},
        // Lines without secrets stay as they are.
        {"first frame 119 ms after launch", "first frame 119 ms after launch"},
        {"connect to node 12 (香港 01)", "connect to node 12 (香港 01)"},
        {"monkey business, keyboard layout", "monkey business, keyboard layout"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(redactSecrets(QString::fromUtf8(c.line)).toStdString(), c.redacted) << c.line;
}

TEST(LoggerTest, TheFileGetsInfoAndAboveWithoutSecrets)
{
    QTemporaryDir dir;
    {
        // Lives in an inner scope so that it is destroyed while still set as the log file; the
        // message after the scope tests that case.
        LogFile log(dir.path());
        installLogFilter();
        setLogFile(&log);
        qCDebug(lcApp) << "a debug detail";
        qCInfo(lcApp).noquote() << "signed in with token=deadbeef";
        qCWarning(lcApp).noquote() << R"(refused {"password":"hunter2"})";
    }
    qCInfo(lcApp) << "after the file went away"; // nothing to write to, and no crash
    const QString text = readAll(QDir(dir.path()).filePath("ravovpn.log"));
    EXPECT_FALSE(text.contains("a debug detail"));
    // Checks from the level letter on; whatever precedes it in the line is not compared.
    EXPECT_TRUE(text.contains(" I [ravo] signed in with token=***")) << text.toStdString();
    EXPECT_TRUE(text.contains(R"( W [ravo] refused {"password":"***"})")) << text.toStdString();
    EXPECT_FALSE(text.contains("deadbeef"));
    EXPECT_FALSE(text.contains("hunter2"));
    EXPECT_FALSE(text.contains("after the file went away"));
}

} // namespace
