#pragma once
// The root of the screens: title, theme mode and seed colour.
#include <QColor>
#include <QObject>
#include <QUrl>

#include <optional>

namespace ravo {

class DesktopColorScheme;
class SettingService;

class RavoApp : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(bool darkTheme READ darkTheme WRITE setDarkTheme NOTIFY darkThemeChanged)
    Q_PROPERTY(QColor seedColor READ seedColor CONSTANT)
public:
    // Until the user sets the dark theme switch, the theme follows `desktop` (light without one).
    explicit RavoApp(SettingService &settings, DesktopColorScheme *desktop = nullptr, QObject *parent = nullptr);

    QString title() const;
    bool darkTheme() const;
    // The user's choice: switches live, stores the flag and stops following the desktop.
    void setDarkTheme(bool dark);
    QColor seedColor() const { return QColor::fromRgba(0xFF22795A); }
    // The QML file of a screen: the route table names it by its folder under qml/pages.
    Q_INVOKABLE QUrl screenUrl(const QString &screen) const;

signals:
    void titleChanged();
    void darkThemeChanged();

private:
    bool desktopDark() const;

    SettingService &m_settings;
    DesktopColorScheme *m_desktop;
    std::optional<bool> m_userDark;
};

} // namespace ravo
