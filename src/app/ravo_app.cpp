/*
 * Settles the app's theme mode from two sources: the user's stored choice, read once at
 * construction, and the desktop's preference while there is no such choice. A desktop change is
 * passed on as darkThemeChanged only until setDarkTheme has filled m_userDark.
 */
#include "app/ravo_app.h"

#include "platform/facilities.h"
#include "services/setting_service.h"
#include "util/app_info.h"
#include "util/spawn.h"


namespace ravo {

namespace {
const QString darkThemeKey = QStringLiteral("dark_theme");
} // namespace

RavoApp::RavoApp(SettingService &settings, DesktopColorScheme *desktop, QObject *parent)
    : QObject(parent), m_settings(settings), m_desktop(desktop), m_userDark(settings.getBool(darkThemeKey))
{
    if (m_desktop) {
        connect(m_desktop, &DesktopColorScheme::changed, this, [this] {
            if (!m_userDark)
                emit darkThemeChanged();
        });
    }
}

bool RavoApp::darkTheme() const
{
    return m_userDark.value_or(desktopDark());
}

bool RavoApp::desktopDark() const
{
    return m_desktop && m_desktop->prefersDark().value_or(false);
}

QString RavoApp::title() const
{
    return AppInfo::instance().displayName;
}

QUrl RavoApp::screenUrl(const QString &screen) const
{
    return QUrl(QStringLiteral("qrc:/Ravo/qml/pages/%1.qml").arg(screen));
}

void RavoApp::setDarkTheme(bool dark)
{
    // Taken before m_userDark changes, so the signal follows the visible result: choosing dark on
    // a desktop that is already dark ends the following and stores the flag, but emits nothing.
    const bool before = darkTheme();
    m_userDark = dark;
    if (dark != before)
        emit darkThemeChanged();
    auto store = [](SettingService &settings, bool value) -> QCoro::Task<> {
        co_await settings.setBool(darkThemeKey, value);
    };
    spawn(store(m_settings, dark), QStringLiteral("store dark_theme"));
}

} // namespace ravo
