#pragma once
// "啟動後自動連線": once per start, when the home screen is first reached (signed in) and the
// switch (setting auto_connect) is on, connects as the button would.
#include <QObject>

#include <functional>

namespace ravo {

class Navigator;
class SettingService;

class AutoConnect : public QObject
{
    Q_OBJECT
public:
    // `connectNow` connects unless a connection is up or under way.
    AutoConnect(Navigator &navigator, SettingService &settings, std::function<void()> connectNow,
                QObject *parent = nullptr);

private:
    void onStackChanged();

    Navigator &m_navigator;
    SettingService &m_settings;
    std::function<void()> m_connectNow;
    QMetaObject::Connection m_watch;
};

} // namespace ravo
