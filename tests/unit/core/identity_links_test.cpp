/*
 * Checks how the app describes its device and how it sorts links. The AppInfo cases go from the
 * helpers, checksum, fingerprint and version text, to init(), which combines them with what a
 * source object delivers. The fake source can fail on request and keeps the stored udid in a plain
 * member, so a test sets its members before calling init() and reads them back afterwards. The
 * link cases are a plain table.
 */
#include "util/app_info.h"
#include "util/url.h"

#include <QCryptographicHash>
#include <gtest/gtest.h>
#include "wait.h"

#include <stdexcept>

using namespace ravo;

TEST(AppInfo, ChecksumAndFingerprint)
{
    EXPECT_EQ(AppInfo::checksum(QStringLiteral("d41d8cd98f00b204e9800998ecf8427e")), QStringLiteral("00f6"));
    // The arguments come as GUID, version, vendor, model, an order unlike the one in which they
    // are joined for the hash.
    const QString fp = AppInfo::computeFingerprint(QStringLiteral("GUID"), QStringLiteral("14.2.1"),
                                                   QStringLiteral("Apple"), QStringLiteral("Mac14,2"));
    // Values joined in key order model, osVersion, systemGUID, vendor.
    const QByteArray expected =
        QCryptographicHash::hash("Mac14,2:14.2.1:GUID:Apple", QCryptographicHash::Md5).toHex();
    EXPECT_EQ(fp.left(32), QString::fromLatin1(expected));
    // 32 hex digits of MD5 plus a checksum of 4 characters over those digits.
    EXPECT_EQ(fp.size(), 36);
    EXPECT_EQ(fp.mid(32), AppInfo::checksum(fp.left(32)));
}

TEST(AppInfo, OsVersionIsTheFirstRunOfDigitsAndDots)
{
    EXPECT_EQ(AppInfo::extractOsVersion(QStringLiteral("Version 14.2.1 (Build 23C71)")), QStringLiteral("14.2.1"));
    EXPECT_EQ(AppInfo::extractOsVersion(QStringLiteral("Debian GNU/Linux 12 (bookworm)")), QStringLiteral("12"));
    // Without a digit the whole text is returned.
    EXPECT_EQ(AppInfo::extractOsVersion(QStringLiteral("rolling")), QStringLiteral("rolling"));
}

namespace {
struct FakeSource : AppInfoSource
{
    QByteArray meta = R"({"channel": 7})";
    bool deviceFails = false;
    std::optional<QString> udid;
    // Not a coroutine: it throws during the call itself, before there is a task to await. device()
    // below has a co_return, so its exception comes out when the task is awaited.
    QCoro::Task<PackageDetails> package() override { throw std::runtime_error("no package"); }
    QCoro::Task<DeviceDetails> device() override
    {
        if (deviceFails)
            throw std::runtime_error("no device");
        co_return DeviceDetails{QStringLiteral("Mac14,2"), QStringLiteral("Version 14.2.1 (Build 23C71)"),
                                QStringLiteral("GUID")};
    }
    QByteArray metaAsset() override { return meta; }
    std::optional<QString> storedUdid() override { return udid; }
    QCoro::Task<bool> storeUdid(QString value) override
    {
        // Writes the member that storedUdid() reads, so a stored value would be found by a later
        // init.
        udid = value;
        co_return true;
    }
};
} // namespace

TEST(AppInfo, InitFillsOnceAndRetriesAfterDeviceFailure)
{
    AppInfo info;
    FakeSource source;
    source.deviceFails = true;
    // A device failure reaches the caller and leaves the fingerprint empty, and the next init
    // tries again. A package failure is swallowed.
    EXPECT_THROW(ravo::test::wait(info.init(source)), std::runtime_error);
    EXPECT_TRUE(info.fingerprint.isEmpty());

    source.deviceFails = false;
    source.udid = QStringLiteral("dev-1");
    ravo::test::wait(info.init(source));
    EXPECT_EQ(info.displayName, QStringLiteral("RavoVPN")); // package info failed: default kept
    EXPECT_EQ(info.channel, 7);
    // The metadata holds only a channel, so the type stays 0.
    EXPECT_EQ(info.channelType, 0);
    EXPECT_EQ(info.osVersion, QStringLiteral("14.2.1"));
    EXPECT_EQ(info.vendor, QStringLiteral("Apple"));
    EXPECT_EQ(info.fingerprint,
              AppInfo::computeFingerprint(QStringLiteral("GUID"), QStringLiteral("14.2.1"), QStringLiteral("Apple"),
                                          QStringLiteral("Mac14,2")));
    EXPECT_EQ(info.udid, QStringLiteral("dev-1"));

    ravo::test::wait(info.updateUdid(QStringLiteral("dev-2")));
    EXPECT_EQ(source.udid, QStringLiteral("dev-2"));
    // An empty udid clears the value in memory, while the source keeps the last one stored.
    ravo::test::wait(info.updateUdid(QString()));
    EXPECT_EQ(info.udid, QString());
    EXPECT_EQ(source.udid, QStringLiteral("dev-2")); // empty is not stored
}

TEST(Links, Classification)
{
    struct Case
    {
        const char *url;
        bool route, http, secure;
    };
    const Case cases[] = {
        {"ravo:///nodes", true, false, false},
        {"https://example.com", false, true, false},
        {"https://example.com/", false, true, true},
        {"https://svc.example/0123abcd", false, true, true},
        {"http://example.com/x?y=1", false, true, true},
        {"ftp://example.com/file", false, false, true},
        {"https:///path-only", false, false, false},
        {"not a url", false, false, false},
        {"", false, false, false},
    };
    for (const Case &c : cases) {
        const QString url = QString::fromUtf8(c.url);
        EXPECT_EQ(isRouteUrl(url), c.route) << c.url;
        EXPECT_EQ(isHttpUrl(url), c.http) << c.url;
        EXPECT_EQ(isSecureUrl(url), c.secure) << c.url;
    }
}
