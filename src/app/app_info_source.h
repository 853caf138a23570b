#pragma once
// AppInfo's sources in the running app: the platform facilities, the bundled meta asset
// and the settings.
#include "util/app_info.h"

namespace ravo {

class DeviceInfo;
class PackageInfo;
class SettingService;

class FacilitiesAppInfoSource final : public AppInfoSource
{
public:
    FacilitiesAppInfoSource(PackageInfo &package, DeviceInfo &device, SettingService &settings,
                            QString metaPath = QStringLiteral(":/Ravo/assets/meta.json"));

    QCoro::Task<PackageDetails> package() override;
    QCoro::Task<DeviceDetails> device() override;
    QByteArray metaAsset() override;
    std::optional<QString> storedUdid() override;
    QCoro::Task<bool> storeUdid(QString udid) override;

private:
    PackageInfo &m_package;
    DeviceInfo &m_device;
    SettingService &m_settings;
    QString m_metaPath;
};

} // namespace ravo
