// Writes of every file the app owns on a tiny tmpfs filled to the last byte and on a
// read-only mount: each write reports its failure and the old file survives byte for byte.
// The mounts live in a private mount namespace made before any thread starts; without root
// the cases are skipped (and say so), they never pass.
#include "wait.h"
#include "http_test_server.h"

#include "core/json_file_preferences.h"
#include "http/client.h"
#include "http/transport_error.h"
#include "proxy/connection_record.h"
#include "services/setting_service.h"
#include "util/checked_file.h"
#include "util/ordered_file_writer.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "private_mounts.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace ravo;
using ravo::test::wait;

namespace {

// Made before main, while the process is single-threaded: the file writer's worker must
// see the mounts too.
const std::string namespaceFailure = test::enterPrivateMountNamespace();

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool writePlain(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.flush();
}

// Fills the file system under `folder` until not one byte more fits.
void fillToTheLastByte(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder + QStringLiteral("/filler")).constData(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    const QByteArray block(4096, 'f');
    while (::write(fd, block.constData(), size_t(block.size())) > 0) {
    }
    while (::write(fd, "f", 1) == 1) {
    }
    ASSERT_EQ(errno, ENOSPC);
    ::close(fd);
    struct statvfs info {};
    ASSERT_EQ(::statvfs(QFile::encodeName(folder).constData(), &info), 0);
    ASSERT_EQ(info.f_bavail, 0u);
}

enum class Disk { full, readOnly };

class CheckedWrites : public ::testing::TestWithParam<Disk>
{
protected:
    void SetUp() override
    {
        if (!namespaceFailure.empty())
            GTEST_SKIP() << "needs root for a private mount namespace and a tmpfs: " << namespaceFailure;
        ASSERT_TRUE(m_dir.isValid());
        m_mount = m_dir.filePath(QStringLiteral("disk"));
        ASSERT_TRUE(QDir().mkpath(m_mount));
        ASSERT_EQ(::mount("tmpfs", QFile::encodeName(m_mount).constData(), "tmpfs", 0, "size=64k,mode=0700"), 0)
            << std::strerror(errno);
        m_mounted = true;
    }
    void TearDown() override
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_mount).constData(), MNT_DETACH);
    }

    // Puts the old file in place, then takes the disk away as the case says.
    QString oldFile(const char *name, const QByteArray &content)
    {
        const QString path = m_mount + QLatin1Char('/') + QLatin1String(name);
        EXPECT_TRUE(writePlain(path, content));
        return path;
    }
    void takeTheDiskAway()
    {
        if (GetParam() == Disk::full)
            fillToTheLastByte(m_mount);
        else
            ASSERT_EQ(::mount(nullptr, QFile::encodeName(m_mount).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
                << std::strerror(errno);
    }

    QTemporaryDir m_dir;
    QString m_mount;
    bool m_mounted = false;
};

const QByteArray newContent = QByteArray(20000, 'n');

TEST_P(CheckedWrites, SettingsStayInMemoryAndSayOnceThatTheyCannotBeSaved)
{
    const QByteArray before = R"({"version":1,"values":{"crp:token":["s","T0KEN"],"apis":["s","[\"https://a.example\"]"]}})";
    const QString path = oldFile("preferences.json", before);
    SettingService settings(JsonFilePreferences::open(path));
    ASSERT_NO_FATAL_FAILURE(takeTheDiskAway());
    QSignalSpy said(&settings, &SettingService::firstSaveFailed);

    EXPECT_FALSE(wait(settings.setString(QStringLiteral("udid"), QStringLiteral("device-1"))));
    EXPECT_FALSE(wait(settings.setString(QStringLiteral("note"), QString::fromLatin1(newContent))));
    EXPECT_EQ(said.count(), 1) << "one message, not one a write";
    EXPECT_TRUE(settings.saveFailed());
    EXPECT_EQ(settings.getString(QStringLiteral("udid")), QStringLiteral("device-1")) << "kept for the session";
    EXPECT_EQ(settings.getString(QStringLiteral("crp:token")), QStringLiteral("T0KEN"));
    EXPECT_EQ(readFile(path), before);
    EXPECT_EQ(QDir(m_mount).entryList(QDir::Files | QDir::Hidden).size(), GetParam() == Disk::full ? 2 : 1)
        << "no temporary file left: " << QDir(m_mount).entryList(QDir::Files | QDir::Hidden).join(u' ').toStdString();
}

TEST_P(CheckedWrites, EveryOtherFileTheAppOwnsKeepsItsOldContent)
{
    struct Writer
    {
        const char *name;
        std::function<bool(const QString &path)> write; // true when it claims success
    };
    OrderedFileWriter rules;
    test::HttpTestServer server;
    server.route("/installer", [](const test::HttpRequest &, QTcpSocket &socket) -> QCoro::Task<> {
        test::HttpTestServer::respond(socket, 200, newContent);
        co_return;
    });
    const Writer writers[] = {
        {"connection record", [](const QString &path) { return proxy::ConnectionRecord(path).write({12343, 12344, 12345}).result(); }},
        {"user rules (ordered writer)", [&](const QString &path) { return rules.write(path, newContent).result(); }},
        {"cached picture (whole file)", [](const QString &path) { return CheckedFile::writeWhole(path, newContent); }},
        {"download", [&](const QString &path) {
             http::Client client;
             try {
                 wait(client.download(server.baseUrl() + QStringLiteral("/installer"), path));
                 return true;
             } catch (const http::TransportError &error) {
                 EXPECT_FALSE(error.message().isEmpty());
                 return false;
             }
         }},
    };
    QStringList paths;
    for (const Writer &writer : writers)
        paths << oldFile(writer.name, QByteArray("old content of ") + writer.name);
    ASSERT_NO_FATAL_FAILURE(takeTheDiskAway());
    for (qsizetype i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(writers[i].name);
        EXPECT_FALSE(writers[i].write(paths[i]));
        EXPECT_EQ(readFile(paths[i]), QByteArray("old content of ") + writers[i].name);
    }
}

INSTANTIATE_TEST_SUITE_P(Disks, CheckedWrites, ::testing::Values(Disk::full, Disk::readOnly),
                         [](const auto &info) { return info.param == Disk::full ? "FullTmpfs" : "ReadOnlyMount"; });

// The same writer on a healthy disk: the new content lands whole, private to its owner.
TEST(CheckedFile, ReplacesTheFileWholeAndPrivate)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sub/file"));
    ASSERT_TRUE(CheckedFile::writeWhole(path, "first"));
    CheckedFile file(path);
    ASSERT_TRUE(file.open());
    ASSERT_TRUE(file.write("sec"));
    ASSERT_TRUE(file.write("ond"));
    EXPECT_EQ(readFile(path), "first") << "nothing replaced before the commit";
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(readFile(path), "second");
    EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
    EXPECT_TRUE(file.errorString().isEmpty());
}

} // namespace
