/*
 * Keeps the dark theme flag in step with the settings and maps screen names to QML pages in the
 * resources. The flag is read once at construction, false when nothing is stored; later changes go
 * through setDarkTheme().
 */
#include "app/ravo_app.h"

#include "services/setting_service.h"
#include "util/app_info.h"
#include "util/spawn.h"

#include <QFile>

namespace ravo {

RavoApp::RavoApp(SettingService &settings, QObject *parent)
    : QObject(parent), m_settings(settings),
      m_darkTheme(settings.getBool(QStringLiteral("dark_theme")).value_or(false))
{
}

QString RavoApp::title() const
{
    return AppInfo::instance().displayName;
}

namespace {
QString screenPath(const QString &screen)
{
    return QStringLiteral("/Ravo/qml/pages/%1.qml").arg(screen);
}
} // namespace

QUrl RavoApp::screenUrl(const QString &screen) const
{
    if (hasScreen(screen))
        return QUrl(QStringLiteral("qrc:") + screenPath(screen));
    return QUrl(QStringLiteral("qrc:/Ravo/qml/pages/PlaceholderPage.qml"));
}

bool RavoApp::hasScreen(const QString &screen) const
{
    return QFile::exists(u':' + screenPath(screen));
}

void RavoApp::setDarkTheme(bool dark)
{
    if (dark == m_darkTheme)
        return;
    m_darkTheme = dark;
    emit darkThemeChanged();
    // Settings and value are parameters, not captures: the coroutine frame keeps its parameters,
    // while captures would die with this local lambda.
    auto store = [](SettingService &settings, bool value) -> QCoro::Task<> {
        co_await settings.setBool(QStringLiteral("dark_theme"), value);
    };
    spawn(store(m_settings, dark), QStringLiteral("store dark_theme"));
}

} // namespace ravo
