#pragma once
// Settings, data, cache and state of the app under test go to the run's own folder (the
// variables are inherited by the programs the test starts), and so does its runtime folder:
// the one-copy check's lock and socket live there, so apps of tests running side by side are
// different users' copies to each other, never one that hands over to another.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

namespace ravo::e2e {

struct PrivateHome
{
    explicit PrivateHome(const QString &root)
    {
        for (const char *name : {"CONFIG", "DATA", "CACHE", "STATE"})
            qputenv(QByteArray("XDG_") + name + "_HOME", (root + u'/' + QString::fromLatin1(name).toLower()).toUtf8());
        // As a login session makes it: the user's own, mode 0700 (Qt accepts no other).
        const QString runtime = root + QStringLiteral("/runtime");
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser
                                           | QFile::WriteUser | QFile::ExeUser);
        qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
    }
};

} // namespace ravo::e2e
