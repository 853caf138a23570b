#pragma once
// Platform facilities the host registers before it hands its window to App. Each is
// found in the registry by its interface name; tests register fakes.
#include "util/app_api.h"
#include "util/app_info.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QList>
#include <QRectF>
#include <QUrl>

#include <chrono>
#include <optional>
#include <stdexcept>

namespace ravo {


class RAVO_APP_API DeviceInfo : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // Throws std::runtime_error when the system does not tell.
    virtual QCoro::Task<DeviceDetails> read() = 0;
};


class RAVO_APP_API PackageInfo : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QCoro::Task<PackageDetails> read() = 0;
};

class RAVO_APP_API StandardFolders : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QString applicationSupport() const = 0;
    virtual QString temporary() const = 0;
    // Where the preferences store lives.
    virtual QString preferencesFile() const = 0;
};

// ICMP echo ("ping") of a host by name or address, IPv4 or IPv6.
class RAVO_APP_API IcmpPing : public QObject
{
    Q_OBJECT
public:
    // No echo could be sent: the name does not resolve, or the system allows no ICMP socket.
    class Error : public std::runtime_error
    {
    public:
        using std::runtime_error::runtime_error;
    };

    using QObject::QObject;
    // The round trip in whole milliseconds, or none when no answer came within `timeout`.
    // Throws Error.
    virtual QCoro::Task<std::optional<int>> echo(QString host, std::chrono::milliseconds timeout) = 0;
};

class RAVO_APP_API UrlLauncher : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QCoro::Task<bool> canLaunch(QUrl url) = 0;
    virtual QCoro::Task<bool> launch(QUrl url) = 0;
};

class RAVO_APP_API Clipboard : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void setText(const QString &text) = 0;
    virtual QString text() const = 0;
};

// The system's share sheet for a text, anchored at a rectangle of the screen (the button
// that opened it). macOS: NSSharingServicePicker.
class RAVO_APP_API ShareSheet : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void share(const QString &text, const QRectF &anchor) = 0;
};

// The desktop's notifications (D-Bus org.freedesktop.Notifications on Linux, the user
// notification centre on macOS).
class RAVO_APP_API Notifications : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // Whether the app may show notifications, asking the system where it asks the user.
    virtual QCoro::Task<bool> requestPermission() = 0;
    // Shows one; it replaces the app's previous one that is still open. Failures are logged.
    virtual QCoro::Task<> show(QString title, QString body) = 0;
    // Withdraws every notification of the app still shown.
    virtual QCoro::Task<> cancelAll() = 0;
};

// Whether the app starts when the user logs in (the start-at-login switch). The started
// program gets the argument `startedAtLoginArgument`.
class RAVO_APP_API LoginItem : public QObject
{
    Q_OBJECT
public:
    static inline const QString startedAtLoginArgument = QStringLiteral("--autostart");
    using QObject::QObject;
    virtual bool isEnabled() const = 0;
    // Writes or removes the system's entry; false when that failed (the state is then unchanged).
    virtual bool setEnabled(bool on) = 0;
};

// The desktop's light or dark preference, which the app follows until the user picks a theme.
class RAVO_APP_API DesktopColorScheme : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // True for dark, false for light, none when the desktop states no preference.
    virtual std::optional<bool> prefersDark() const = 0;

signals:
    void changed();
};

// The menu-bar / tray icon and the main window as the tray sees it.
class RAVO_APP_API SystemTray : public QObject
{
    Q_OBJECT
public:
    // One entry of the context menu: a line (disabled for a plain label), a check mark where
    // `checkable`, or a separator.
    struct MenuItem
    {
        QString label;
        bool enabled = true;
        bool checkable = false;
        bool checked = false;
        bool separator = false;
        bool operator==(const MenuItem &) const = default;
    };
    using QObject::QObject;

    // Shows the icon; throws std::runtime_error when the desktop has no tray.
    virtual QCoro::Task<> create(QString iconAsset) = 0;
    virtual QCoro::Task<> setIcon(QString iconAsset) = 0;
    // Hands the menu to the platform, which shows it on the icon's context click (the menu bar,
    // a StatusNotifierItem); called again, it updates the entries in place.
    virtual QCoro::Task<> setContextMenu(QList<MenuItem> items) = 0;
    virtual QCoro::Task<> destroy() = 0;

    virtual QCoro::Task<> showWindow() = 0;
    virtual QCoro::Task<> hideWindow() = 0;
    virtual QCoro::Task<> closeWindow() = 0;

signals:
    // "click" or "right-click" on the icon (the platform shows the menu on its own).
    void iconEvent(const QString &kind);
    // A context-menu entry was chosen (its index in the menu).
    void menuItemChosen(int index);
};

} // namespace ravo
