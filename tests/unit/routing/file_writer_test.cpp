/*
 * Checks that writes to one path take effect in the order they were asked for, whatever their
 * size, and that each reports success or failure through its own future. Writing happens in the
 * background, so the tests wait for idle() before they look at files or results.
 */
#include "util/ordered_file_writer.h"

#include "wait.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ravo;

namespace {
// The marker keeps a file that cannot be opened apart from an empty one.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}
} // namespace

TEST(OrderedFileWriter, TheLastContentAskedForWinsAndEachWriteReports)
{
    QTemporaryDir dir;
    const QString a = dir.filePath("nested/a.txt");
    const QString b = dir.filePath("b.txt");
    OrderedFileWriter writer;
    QList<QFuture<bool>> results;
    for (int i = 0; i < 200; ++i) {
        // Every seventh content is 20000 bytes long, so a large write is often followed by a short
        // one that could overtake it if order were not kept.
        results << writer.write(a, QByteArray(i % 7 == 0 ? 20000 : 10, char('a' + i % 26)) + QByteArray::number(i));
        results << writer.write(b, QByteArray::number(i));
    }
    test::wait(writer.idle());
    for (const QFuture<bool> &result : results)
        EXPECT_TRUE(result.isFinished() && result.result());
    // The last round is a short one, as 199 % 7 is 3, and its letter is "r", as 199 % 26 is 17.
    // The "nested" folder did not exist before the first write.
    EXPECT_EQ(contentOf(a), QByteArray(10, char('a' + 199 % 26)) + "199");
    EXPECT_EQ(contentOf(b), "199");
    // No temporary files are left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"b.txt"});
    EXPECT_EQ(QDir(dir.filePath("nested")).entryList(QDir::Files | QDir::Hidden), QStringList{"a.txt"});
}

// A failure arrives as false in the future, and idle() still finishes after it.
TEST(OrderedFileWriter, AFailedWriteLeavesWhatWasThere)
{
    QTemporaryDir dir;
    QFile blocker(dir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.write("kept");
    blocker.close();
    OrderedFileWriter writer;
    // A folder in the way of the file, and a file in the way of the folder.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    QFuture<bool> intoFolder = writer.write(dir.filePath("folder"), "x");
    QFuture<bool> underFile = writer.write(dir.filePath("file/inner.txt"), "x");
    test::wait(writer.idle());
    EXPECT_FALSE(intoFolder.result());
    EXPECT_FALSE(underFile.result());
    EXPECT_EQ(contentOf(dir.filePath("file")), "kept");
}
