/*
 * Combines the service's offer with the user's switch, which is read from the settings once and
 * then kept in memory. A change from either side reaches the screens through the same signal.
 */
#include "services/website_shortcuts.h"

#include "services/service_config.h"
#include "services/setting_service.h"
#include "util/spawn.h"

namespace ravo {

namespace {
const QString websiteNavKey = QStringLiteral("website_nav");

QCoro::Task<> storeSwitch(SettingService &settings, bool on)
{
    co_await settings.setInt(websiteNavKey, on ? 1 : 0);
}
} // namespace

WebsiteShortcuts::WebsiteShortcuts(ServiceConfig &config, SettingService &settings, QObject *parent)
    : QObject(parent), m_config(config), m_settings(settings), m_userEnabled(settings.getInt(websiteNavKey) != 0)
{
    connect(&m_config, &ServiceConfig::configChanged, this, &WebsiteShortcuts::changed);
}

bool WebsiteShortcuts::offered() const
{
    return m_config.websiteEnabled();
}

void WebsiteShortcuts::setUserEnabled(bool on)
{
    // The write is started even when the switch is unchanged, and nothing waits for it.
    spawn(storeSwitch(m_settings, on), QStringLiteral("store website_nav"));
    if (m_userEnabled == on)
        return;
    m_userEnabled = on;
    emit changed();
}

} // namespace ravo
