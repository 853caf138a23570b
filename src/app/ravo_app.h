#pragma once
// The root of the screens: title, theme mode and seed colour.
#include <QColor>
#include <QObject>
#include <QUrl>

namespace ravo {

class SettingService;

class RavoApp : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(bool darkTheme READ darkTheme WRITE setDarkTheme NOTIFY darkThemeChanged)
    Q_PROPERTY(QColor seedColor READ seedColor CONSTANT)
public:
    explicit RavoApp(SettingService &settings, QObject *parent = nullptr);

    QString title() const;
    bool darkTheme() const { return m_darkTheme; }
    // Switches live and stores the flag.
    void setDarkTheme(bool dark);
    QColor seedColor() const { return QColor::fromRgba(0xFF22795A); }
    // The QML file of a screen; screens not built yet show a page titled with the route.
    Q_INVOKABLE QUrl screenUrl(const QString &screen) const;
    // Whether that screen is built (not the placeholder page).
    Q_INVOKABLE bool hasScreen(const QString &screen) const;
    // AppInfo filled in later (display name); the title follows.
    void refreshTitle() { emit titleChanged(); }

signals:
    void titleChanged();
    void darkThemeChanged();

private:
    SettingService &m_settings;
    bool m_darkTheme = false;
};

} // namespace ravo
