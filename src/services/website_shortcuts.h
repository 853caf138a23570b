#pragma once
// Whether the connect screen offers its website shortcuts: the service must offer websites
// (its configuration) and the user's switch on the settings screen must be on (stored as
// website_nav, on until switched off).
#include <QObject>

namespace ravo {

class ServiceConfig;
class SettingService;

class WebsiteShortcuts : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool offered READ offered NOTIFY changed)
    Q_PROPERTY(bool userEnabled READ userEnabled NOTIFY changed)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
public:
    WebsiteShortcuts(ServiceConfig &config, SettingService &settings, QObject *parent = nullptr);

    bool offered() const;
    bool userEnabled() const { return m_userEnabled; }
    bool shown() const { return offered() && m_userEnabled; }
    // Stored at once; the connect screen follows.
    void setUserEnabled(bool on);

signals:
    void changed();

private:
    ServiceConfig &m_config;
    SettingService &m_settings;
    bool m_userEnabled;
};

} // namespace ravo
