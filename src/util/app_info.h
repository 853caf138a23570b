#pragma once
// Who this installation is: product, system, hardware fingerprint and the device
// identifier the service issued. Its fields become the common parameters of every call.
#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace ravo {

struct DeviceDetails
{
    QString model;        // hardware model identifier
    QString release;      // the system's release text, e.g. "Version 14.2.1 (Build 23C71)"
    QString hardwareUuid; // stable per machine
};

struct PackageDetails
{
    QString name;
    QString version;
    QString buildNumber;
};

// What init reads from; the app wires it to the platform facilities and the settings.
class AppInfoSource
{
public:
    virtual ~AppInfoSource() = default;
    virtual QCoro::Task<PackageDetails> package() = 0; // may throw
    virtual QCoro::Task<DeviceDetails> device() = 0;   // may throw: init then fails
    virtual QByteArray metaAsset() = 0;                // contents of assets/meta.json; throws when unreadable
    virtual std::optional<QString> storedUdid() = 0;
    virtual QCoro::Task<bool> storeUdid(QString udid) = 0;
};

class AppInfo
{
public:
    static AppInfo &instance();

    QString displayName = QStringLiteral("RavoVPN");
    QString version = QStringLiteral("1.0");
    QString versionCode = QStringLiteral("0");
    QString os = QStringLiteral("macos");
    QString osVersion = QStringLiteral("unknown");
    QString vendor = QStringLiteral("unknown");
    QString model = QStringLiteral("unknown");
    QString fingerprint;
    QString udid;
    int channel = 1;
    int channelType = 0;

    // Fills the record; runs only while the fingerprint is empty.
    QCoro::Task<> init(AppInfoSource &source);
    // Sets the identifier at once, then persists it when not empty.
    QCoro::Task<> updateUdid(QString udid);

    // The first run of digits and dots in a release text, or the text itself.
    static QString extractOsVersion(const QString &release);
    // MD5 of "model:osVersion:systemGUID:vendor" plus a 4-digit hex checksum.
    static QString computeFingerprint(const QString &systemGuid, const QString &osVersion, const QString &vendor,
                                      const QString &model);
    static QString checksum(const QString &hexDigest);

private:
    void readMeta(const QByteArray &json);

    AppInfoSource *m_source = nullptr;
};

} // namespace ravo
