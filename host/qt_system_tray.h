#pragma once
// The tray facility on QSystemTrayIcon, acting on the host's main window.
#include "platform/facilities.h"
#include "tray_menu.h"

#include <QPointer>
#include <functional>
#include <memory>

class QSystemTrayIcon;
class QWindow;

namespace ravo {

class QtSystemTray final : public SystemTray
{
    Q_OBJECT
public:
    // Whether the desktop shows tray icons: the OS side, which tests may replace.
    using Availability = std::function<bool()>;
    static bool desktopHasTray();

    explicit QtSystemTray(QWindow &window, Availability available = desktopHasTray, QObject *parent = nullptr);
    ~QtSystemTray() override;

    // The icon is up on a desktop that shows tray icons: a hidden window can come back by it.
    bool iconShown() const { return m_icon && m_available(); }

    QCoro::Task<> create(QString iconAsset) override;
    QCoro::Task<> setIcon(QString iconAsset) override;
    QCoro::Task<> setContextMenu(QList<MenuItem> items) override;
    QCoro::Task<> destroy() override;
    QCoro::Task<> showWindow() override;
    QCoro::Task<> hideWindow() override;
    QCoro::Task<> closeWindow() override;

private:
    QWindow &m_window;
    Availability m_available;
    std::unique_ptr<QSystemTrayIcon> m_icon;
    TrayMenu m_menu;
};

} // namespace ravo
