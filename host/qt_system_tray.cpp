/*
 * Shows the tray icon and passes clicks on as iconEvent and menu choices as menuItemChosen. The
 * icon exists only between create() and destroy(), while the menu lives as long as the object, so
 * its items can be set before the icon and outlast it.
 */
#include "qt_system_tray.h"

#include <QIcon>
#include <QSystemTrayIcon>
#include <QWindow>

#include <stdexcept>

namespace ravo {

namespace {
QIcon assetIcon(const QString &asset)
{
    return QIcon(QStringLiteral(":/Ravo/") + asset);
}
} // namespace

bool QtSystemTray::desktopHasTray()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

QtSystemTray::QtSystemTray(QWindow &window, Availability available, QObject *parent)
    : SystemTray(parent), m_window(window), m_available(std::move(available))
{
    connect(&m_menu, &TrayMenu::chosen, this, &SystemTray::menuItemChosen);
}

QtSystemTray::~QtSystemTray() = default;

QCoro::Task<> QtSystemTray::create(QString iconAsset)
{
    // The exception is kept in the task and reaches the caller at co_await; m_icon stays as it
    // was.
    if (!m_available())
        throw std::runtime_error(std::string("系統匣不可用，RavoVPN 將不顯示系統匣圖示"));
    m_icon = std::make_unique<QSystemTrayIcon>(assetIcon(iconAsset));
    m_icon->setToolTip(QStringLiteral("RavoVPN"));
    connect(m_icon.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            emit iconEvent(QStringLiteral("click"));
        else if (reason == QSystemTrayIcon::Context)
            emit iconEvent(QStringLiteral("right-click"));
    });
    m_icon->setContextMenu(&m_menu.menu());
    m_icon->show();
    co_return;
}

QCoro::Task<> QtSystemTray::setIcon(QString iconAsset)
{
    // Without an icon, before create() or after destroy(), the call does nothing.
    if (m_icon)
        m_icon->setIcon(assetIcon(iconAsset));
    co_return;
}

QCoro::Task<> QtSystemTray::setContextMenu(QList<MenuItem> items)
{
    m_menu.setItems(items);
    co_return;
}

QCoro::Task<> QtSystemTray::destroy()
{
    m_icon.reset();
    co_return;
}

QCoro::Task<> QtSystemTray::showWindow()
{
    m_window.show();
    m_window.raise();
    m_window.requestActivate();
    co_return;
}

QCoro::Task<> QtSystemTray::hideWindow()
{
    m_window.hide();
    co_return;
}

QCoro::Task<> QtSystemTray::closeWindow()
{
    // Passes through MainWindow::event(): unless App has sent closeapp first, the controller
    // answers hide or keep and the window is not closed.
    m_window.close();
    co_return;
}

} // namespace ravo
