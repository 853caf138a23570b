/*
 * Waits on the navigator's stack changes until home is on top, then reads the setting once and may
 * call connectNow.
 */
#include "app/auto_connect.h"

#include "controllers/settings/settings_controller.h"
#include "core/navigator.h"
#include "core/route_names.h"
#include "services/setting_service.h"

namespace ravo {

AutoConnect::AutoConnect(Navigator &navigator, SettingService &settings, std::function<void()> connectNow,
                         QObject *parent)
    : QObject(parent), m_navigator(navigator), m_settings(settings), m_connectNow(std::move(connectNow))
{
    m_watch = connect(&m_navigator, &Navigator::stackChanged, this, &AutoConnect::onStackChanged);
}

void AutoConnect::onStackChanged()
{
    const RouteEntry *top = m_navigator.current();
    if (!top || top->name() != routes::home)
        return;
    // Before the setting is read, so a start with the switch off uses up its one chance too;
    // coming back home later does not connect.
    disconnect(m_watch);
    if (m_settings.getBool(SettingsController::connectOnStartKey).value_or(false))
        m_connectNow();
}

} // namespace ravo
