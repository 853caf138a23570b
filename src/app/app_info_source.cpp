/*
 * Answers each request for app data from the facility, file or setting that holds it, caching
 * nothing itself.
 */
#include "app/app_info_source.h"

#include "platform/facilities.h"
#include "services/setting_service.h"

#include <QFile>

#include <stdexcept>

namespace ravo {

// Keeps references to the first three arguments, so they have to outlive this object.
FacilitiesAppInfoSource::FacilitiesAppInfoSource(PackageInfo &package, DeviceInfo &device, SettingService &settings,
                                                 QString metaPath)
    : m_package(package), m_device(device), m_settings(settings), m_metaPath(std::move(metaPath))
{
}

QCoro::Task<PackageDetails> FacilitiesAppInfoSource::package() { return m_package.read(); }
QCoro::Task<DeviceDetails> FacilitiesAppInfoSource::device() { return m_device.read(); }

QByteArray FacilitiesAppInfoSource::metaAsset()
{
    QFile file(m_metaPath);
    // Throws instead of returning an empty array, so a file that cannot be opened differs from an
    // empty one.
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("meta asset missing");
    return file.readAll();
}

std::optional<QString> FacilitiesAppInfoSource::storedUdid()
{
    return m_settings.getString(QStringLiteral("udid"));
}

QCoro::Task<bool> FacilitiesAppInfoSource::storeUdid(QString udid)
{
    // The key has to match the one storedUdid reads.
    return m_settings.setString(QStringLiteral("udid"), std::move(udid));
}

} // namespace ravo
