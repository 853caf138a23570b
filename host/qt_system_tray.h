#pragma once
// The tray facility on QSystemTrayIcon, acting on the host's main window.
#include "platform/facilities.h"
#include "tray_menu.h"

#include <QPointer>
#include <memory>

class QSystemTrayIcon;
class QWindow;

namespace ravo {

class QtSystemTray final : public SystemTray
{
    Q_OBJECT
public:
    explicit QtSystemTray(QWindow &window, QObject *parent = nullptr);
    ~QtSystemTray() override;

    QCoro::Task<> create(QString iconAsset) override;
    QCoro::Task<> setIcon(QString iconAsset) override;
    QCoro::Task<> setContextMenu(QList<MenuItem> items) override;
    QCoro::Task<> destroy() override;
    QCoro::Task<> showWindow() override;
    QCoro::Task<> hideWindow() override;
    QCoro::Task<> closeWindow() override;

private:
    QWindow &m_window;
    std::unique_ptr<QSystemTrayIcon> m_icon;
    TrayMenu m_menu;
};

} // namespace ravo
