#pragma once
// Stand-ins for the platform facilities the host registers, for tests that run the app
// without it: private folders, a machine of its own, the package, and a browser that only
// records what it was asked to open.
#include "platform/facilities.h"

#include <QDir>
#include <QStringList>
#include <QUuid>

#include <functional>

namespace ravo::test {

class TestFolders final : public StandardFolders
{
public:
    explicit TestFolders(QString root) : m_root(std::move(root)) {}
    QString applicationSupport() const override { return QDir(m_root).filePath(QStringLiteral("support")); }
    QString temporary() const override { return QDir(m_root).filePath(QStringLiteral("tmp")); }
    QString preferencesFile() const override { return QDir(m_root).filePath(QStringLiteral("preferences.json")); }

private:
    QString m_root;
};

// A machine of its own for each run, so the first registration makes a new account.
class TestDevice final : public DeviceInfo
{
public:
    QCoro::Task<DeviceDetails> read() override
    {
        co_return DeviceDetails{QStringLiteral("Mac14,2"), QStringLiteral("Version 14.2.1 (Build 23C71)"), m_uuid};
    }

private:
    QString m_uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
};

class TestPackage final : public PackageInfo
{
public:
    QCoro::Task<PackageDetails> read() override
    {
        co_return PackageDetails{QStringLiteral("RavoVPN"), QStringLiteral("1.0.0"), QStringLiteral("1")};
    }
};

// Web addresses "open"; each one is remembered and announced through `onLaunch`.
class RecordingLauncher final : public UrlLauncher
{
public:
    explicit RecordingLauncher(std::function<void()> onLaunch = {}) : m_onLaunch(std::move(onLaunch)) {}
    QCoro::Task<bool> canLaunch(QUrl url) override { co_return url.scheme().startsWith(u"http"); }
    QCoro::Task<bool> launch(QUrl url) override
    {
        launched.append(url.toString());
        if (m_onLaunch)
            m_onLaunch();
        co_return true;
    }
    QStringList launched;

private:
    std::function<void()> m_onLaunch;
};

} // namespace ravo::test
