// The connection record: written and read back, and a file that is not one reads as none.
#include "proxy/connection_record.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ravo::proxy;

TEST(ConnectionRecord, WrittenPortsReadBackAndRemovalForgetsThem)
{
    QTemporaryDir dir;
    const ConnectionRecord record(dir.filePath("nested/folder/connection.json"));
    EXPECT_FALSE(record.exists());
    EXPECT_FALSE(record.read());
    ASSERT_TRUE(record.write({12346, 12347, 1080}).result());
    EXPECT_EQ(record.read(), (ConnectionPorts{12346, 12347, 1080}));
    record.remove();
    EXPECT_FALSE(record.exists());
    EXPECT_FALSE(record.read());
}

// Writes land on a worker; a read or a removal right after them still sees them, in order,
// through any record of the same file.
TEST(ConnectionRecord, ReadsAndRemovalSeeTheWritesAskedForBeforeThem)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("connection.json");
    const ConnectionRecord record(path);
    for (int round = 0; round < 20; ++round) {
        record.write({12343, 12344, 12345});
        record.write({13343, 13344, 13345 + round});
        EXPECT_EQ(ConnectionRecord(path).read(), (ConnectionPorts{13343, 13344, 13345 + round}));
        record.write({14343, 14344, 14345});
        record.remove();
        EXPECT_FALSE(ConnectionRecord(path).exists());
    }
}

TEST(ConnectionRecord, AFileThatIsNoRecordReadsAsNone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("connection.json");
    // After the empty file, the non-JSON text and the array come a missing port, a port given as
    // text, and numbers that are no port: 0, 70000, a fraction and a negative. The last record
    // would be valid, as JSON allows leading spaces, so it can be refused just for its length.
    const QByteArray contents[] = {
        "",
        "not json",
        "[12343, 12344, 12345]",
        R"({"http": 12343, "pac": 12344})",
        R"({"http": "12343", "pac": 12344, "socks": 12345})",
        R"({"http": 0, "pac": 12344, "socks": 12345})",
        R"({"http": 70000, "pac": 12344, "socks": 12345})",
        R"({"http": 12343.5, "pac": 12344, "socks": 12345})",
        R"({"http": -1, "pac": 12344, "socks": 12345})",
        QByteArray(5000, ' ') + R"({"http": 12343, "pac": 12344, "socks": 12345})",
    };
    for (const QByteArray &content : contents) {
        // Truncating matters, as a shorter content would otherwise keep the tail of the one
        // before.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        EXPECT_FALSE(ConnectionRecord(path).read()) << content.left(80).constData();
    }
}
