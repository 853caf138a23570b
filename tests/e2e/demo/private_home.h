#pragma once
// Settings, data, cache and state of the app under test go to the run's own folder (the
// variables are inherited by the programs the test starts).
#include <QByteArray>
#include <QString>

namespace ravo::e2e {

struct PrivateHome
{
    explicit PrivateHome(const QString &root)
    {
        for (const char *name : {"CONFIG", "DATA", "CACHE", "STATE"})
            qputenv(QByteArray("XDG_") + name + "_HOME", (root + u'/' + QString::fromLatin1(name).toLower()).toUtf8());
    }
};

} // namespace ravo::e2e
