/*
 * Collects the product, system and device data of this installation and derives a fingerprint from
 * it. init reads package details, the meta asset and device details from an AppInfoSource in that
 * order; failures in the first two are logged and leave defaults in place. A filled fingerprint
 * marks the record as complete and makes further init calls return at once.
 */
#include "util/app_info.h"

#include "util/logger.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>

#include <stdexcept>

namespace ravo {

AppInfo &AppInfo::instance()
{
    static AppInfo info;
    return info;
}

QString AppInfo::extractOsVersion(const QString &release)
{
    static const QRegularExpression digits(QStringLiteral("([0-9.]+)"));
    const auto match = digits.match(release);
    return match.hasMatch() ? match.captured(1) : release;
}

QString AppInfo::checksum(const QString &hexDigest)
{
    // Adds up the digit values: "ff" gives 30, written as "001e". A character that is not a hex
    // digit adds 0.
    unsigned sum = 0;
    for (const QChar c : hexDigest)
        sum += unsigned(QString(c).toUInt(nullptr, 16));
    return QString::number(sum & 0xffff, 16).rightJustified(4, u'0');
}

QString AppInfo::computeFingerprint(const QString &systemGuid, const QString &osVersion, const QString &vendor,
                                    const QString &model)
{
    // QMap orders the keys by code unit: model, osVersion, systemGUID, vendor.
    const QMap<QString, QString> parts{{QStringLiteral("systemGUID"), systemGuid},
                                       {QStringLiteral("osVersion"), osVersion},
                                       {QStringLiteral("vendor"), vendor},
                                       {QStringLiteral("model"), model}};
    const QString joined = QStringList(parts.values()).join(u':');
    const QString digest =
        QString::fromLatin1(QCryptographicHash::hash(joined.toUtf8(), QCryptographicHash::Md5).toHex());
    // 32 MD5 digits plus 4 checksum digits make 36 characters.
    return digest + checksum(digest);
}

void AppInfo::readMeta(const QByteArray &json)
{
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    if (!doc.isObject())
        throw std::runtime_error("meta is not a JSON object");
    const QJsonObject meta = doc.object();
    auto readInt = [&meta](const char *key, int &field) {
        const QJsonValue value = meta.value(QLatin1String(key));
        // A missing key keeps the field's current value.
        if (value.isUndefined())
            return;
        // toInt() gives 0 for a number with a fraction, so 1.5 fails the comparison and throws,
        // while 2.0 passes as 2.
        if (!value.isDouble() || value.toDouble() != double(value.toInt()))
            throw std::runtime_error(std::string(key) + " is not an integer");
        field = value.toInt();
    };
    readInt("channel", channel);
    readInt("channelType", channelType);
}

QCoro::Task<> AppInfo::init(AppInfoSource &source)
{
    if (!fingerprint.isEmpty())
        co_return;
    // Kept for updateUdid, so the source must live as long as that may be called.
    m_source = &source;
    try {
        const PackageDetails package = co_await source.package();
        displayName = package.name;
        version = package.version;
        versionCode = package.buildNumber;
    } catch (const std::exception &) {
        qCWarning(lcApp) << "read package info failed.";
    }
    try {
        readMeta(source.metaAsset());
    } catch (const std::exception &) {
        qCWarning(lcApp) << "read assets meta failed.";
    }
    // Outside any try block: a failure here leaves the fingerprint empty, so a later init runs
    // again.
    const DeviceDetails device = co_await source.device();
    vendor = QStringLiteral("Apple");
    model = device.model;
    osVersion = extractOsVersion(device.release);
    fingerprint = computeFingerprint(device.hardwareUuid, osVersion, vendor, model);
    udid = source.storedUdid().value_or(QString());
}

QCoro::Task<> AppInfo::updateUdid(QString newUdid)
{
    // An empty identifier clears the field but leaves the stored one in place.
    udid = newUdid;
    if (!newUdid.isEmpty() && m_source)
        co_await m_source->storeUdid(std::move(newUdid));
}

} // namespace ravo
