// What the real RavoVPN program keeps on disk in a connected run — settings with the session
// token, the record of the connection, the stand-in's system-proxy state, cached pictures — is
// readable by its owner only: files 0600 in 0700 folders, after a start, after a rewrite, and
// after a start that found an earlier version's 0644 files in 0755 folders. Modes are read
// with lstat(2), not through the app's own code.
#include "app_on_standins.h"

#include <QDirIterator>
#include <QFile>

#include <csignal>
#include <sys/stat.h>

using namespace ravo;
using ravo::e2e::RunningApp;

namespace {

constexpr int kExitLimit = 10'000;

// The app's homes in the private root (see PrivateHome).
const QStringList kHomes{QStringLiteral("config"), QStringLiteral("data"), QStringLiteral("cache"),
                         QStringLiteral("state")};
// The installed proxy helper: program files, which keep their modes.
const QStringList kHelperFiles{QStringLiteral("data/Ravo/proxy_conf_helper"), QStringLiteral("data/Ravo/proxy_state.sh")};

struct Stat
{
    bool found = false;
    mode_t mode = 0;
    ino_t inode = 0;
};

Stat statOf(const QString &path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return {true, mode_t(info.st_mode & 07777), info.st_ino};
}

class FilesAtRest : public e2e::AppOnStandins
{
protected:
    QString pathOf(const QString &relative) const { return world->root.filePath(relative); }
    QString settingsFile() const { return pathOf(QStringLiteral("config/Ravo/RavoVPN/preferences.json")); }

    // The files a connected run must have written (the record exists while connected), and the
    // stand-in's system-proxy state, which the tests keep outside the homes.
    QStringList written() const
    {
        return {settingsFile(), world->recordFile(), world->standins.proxyStateFile()};
    }

    // Every entry of the app's homes, programs left out: the installed helper and the
    // stand-ins' executables, which keep their modes. Links (the local client's name for
    // ss-local) are not followed: their targets are the system's.
    template<typename Visit>
    void forEachInHomes(Visit visit) const
    {
        for (const QString &home : kHomes) {
            QDirIterator it(pathOf(home), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                it.next();
                const bool program = it.fileInfo().isFile() && it.fileInfo().isExecutable();
                if (program || kHelperFiles.contains(QDir(world->root.path()).relativeFilePath(it.filePath())))
                    continue;
                visit(it.fileInfo());
            }
        }
    }

    // The table's files and every other file in the homes (cached pictures ...) are 0600 in
    // 0700 folders; the installed helper keeps its executable mode. Pictures an earlier version
    // cached keep their mode: their folder, now 0700, already hides them.
    enum class Others { files0600, inPrivateFolders };
    void expectPrivate(Others others = Others::files0600)
    {
        QStringList files = written();
        forEachInHomes([&](const QFileInfo &entry) {
            if (entry.isFile() && !files.contains(entry.filePath()))
                files << entry.filePath();
        });
        for (const QString &path : std::as_const(files)) {
            SCOPED_TRACE(path.toStdString());
            const Stat file = statOf(path);
            ASSERT_TRUE(file.found) << "not written";
            if (others == Others::files0600 || written().contains(path)) {
                EXPECT_EQ(file.mode, 0600u) << std::oct << file.mode;
            }
            const Stat folder = statOf(QFileInfo(path).path());
            EXPECT_EQ(folder.mode, 0700u) << std::oct << folder.mode;
        }
        const Stat helper = statOf(pathOf(QStringLiteral("data/Ravo/proxy_conf_helper")));
        ASSERT_TRUE(helper.found);
        EXPECT_EQ(helper.mode & 0100, 0100u) << "the helper lost its executable mode";
    }

    void connectAndEnd(Others others = Others::files0600)
    {
        RunningApp app;
        connectApp(app);
        if (HasFatalFailure())
            return;
        expectPrivate(others);
        ASSERT_EQ(::kill(pid_t(app.pid()), SIGTERM), 0);
        ASSERT_TRUE(app.waitForExit(kExitLimit));
    }
};

TEST_F(FilesAtRest, EveryFileTheAppWritesIsItsOwnersAloneAfterStartRewriteAndAnEarlierVersion)
{
    {
        SCOPED_TRACE("first start");
        connectAndEnd();
        if (HasFatalFailure())
            return;
    }
    const Stat before = statOf(settingsFile());
    {
        SCOPED_TRACE("a start that rewrites the settings");
        connectAndEnd();
        if (HasFatalFailure())
            return;
        EXPECT_NE(statOf(settingsFile()).inode, before.inode) << "the settings were not rewritten";
    }
    {
        SCOPED_TRACE("an earlier version's 0644 files in 0755 folders");
        forEachInHomes([](const QFileInfo &entry) {
            ::chmod(QFile::encodeName(entry.filePath()).constData(), entry.isDir() ? 0755 : 0644);
        });
        ::chmod(QFile::encodeName(world->standins.proxyStateFile()).constData(), 0644);
        connectAndEnd(Others::inPrivateFolders);
    }
}

} // namespace
