#pragma once
// Start at login as each system does it, for the program at `program`: an XDG autostart
// entry (~/.config/autostart/<app id>.desktop) on Linux desktops, a LaunchAgent
// (~/Library/LaunchAgents/<app id>.plist) on macOS. Both are files of the user's own.
#include "util/app_api.h"
#include "platform/facilities.h"

namespace ravo {

// One file that exists while the switch is on.
class RAVO_APP_API FileLoginItem : public LoginItem
{
    Q_OBJECT
public:
    bool isEnabled() const override;
    bool setEnabled(bool on) override;
    const QString &path() const { return m_path; }

protected:
    FileLoginItem(QString path, QByteArray contents, QObject *parent);

private:
    QString m_path;
    QByteArray m_contents;
};

class RAVO_APP_API XdgAutostartEntry final : public FileLoginItem
{
    Q_OBJECT
public:
    // `configHome` defaults to $XDG_CONFIG_HOME (or ~/.config).
    explicit XdgAutostartEntry(const QString &program, QString configHome = {}, QObject *parent = nullptr);
    static QByteArray contents(const QString &program);
};

class RAVO_APP_API LaunchAgent final : public FileLoginItem
{
    Q_OBJECT
public:
    // `home` defaults to the user's home folder.
    explicit LaunchAgent(const QString &program, QString home = {}, QObject *parent = nullptr);
    static QByteArray contents(const QString &program);
};

} // namespace ravo
