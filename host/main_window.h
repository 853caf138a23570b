#pragma once
// The one main window: its close button hides it while a tray icon can bring it back, asks to
// quit where there is none, and closes when App asked to close the application; it answers the
// handshake's window operations.
#include "host_controller.h"

#include <QQuickView>

#include <functional>

namespace ravo {

class MainWindow final : public QQuickView, public HostWindowOps
{
    Q_OBJECT
public:
    MainWindow();

    void setController(HostController *controller) { m_controller = controller; }
    // Whether something brings a hidden window back: the tray icon (QtSystemTray::iconShown),
    // the Dock on macOS. None set: nothing does.
    void setWayBack(std::function<bool()> wayBack) { m_wayBack = std::move(wayBack); }

    void bringToFront() override;
    bool hasVisibleWindow() const override { return isVisible(); }
    void terminateApplication() override;

protected:
    bool event(QEvent *event) override;

private:
    HostController *m_controller = nullptr;
    std::function<bool()> m_wayBack;
    bool m_terminating = false;
};

// Routes the application's quit requests and activations through the handshake.
class QuitInterceptor final : public QObject
{
    Q_OBJECT
public:
    QuitInterceptor(HostController &controller, MainWindow &window, QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    HostController &m_controller;
    MainWindow &m_window;
};

} // namespace ravo
