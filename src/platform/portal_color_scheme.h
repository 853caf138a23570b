#pragma once
// The desktop's preference from the desktop portal (org.freedesktop.portal.Settings, key
// org.freedesktop.appearance color-scheme), which GNOME, KDE and the others keep, followed
// live through its SettingChanged signal. Where no portal answers, the palette decides.
#include "util/app_api.h"
#include "platform/facilities.h"
#include "platform/palette_color_scheme.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace ravo {

class RAVO_APP_API PortalColorScheme final : public DesktopColorScheme
{
    Q_OBJECT
public:
    // Asks the portal at once; until it answers, the palette decides.
    explicit PortalColorScheme(QDBusConnection bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);
    std::optional<bool> prefersDark() const override;

    // The portal's color-scheme value: 1 dark, 2 light, anything else no preference.
    static std::optional<bool> fromPortalValue(const QVariant &value);

public slots:
    // The portal's SettingChanged signal (group, key, value).
    void onSettingChanged(const QDBusMessage &signal);

private:
    void read();
    void set(std::optional<bool> dark);

    QDBusConnection m_bus;
    PaletteColorScheme m_palette;
    // Set once the portal has answered; its "no preference" then means light.
    std::optional<std::optional<bool>> m_portal;
};

} // namespace ravo
