/*
 * Turns close, quit and activation events into questions to the controller and carries out its
 * answers. Close events reach the window's event(), while Quit and ApplicationActivate reach the
 * interceptor, which sees them only when installed as a filter on the application object. A
 * granted quit ends in terminateApplication(), which stops the event loop with status 0.
 */
#include "main_window.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace ravo {

MainWindow::MainWindow()
{
    setTitle(QStringLiteral("RavoVPN"));
    resize(420, 760);
    setMinimumSize(QSize(360, 600));
    setColor(QColor(0xF5, 0xFB, 0xF6));
}

void MainWindow::bringToFront()
{
    // Clears only the minimized bit, so a window that was also maximized keeps that state.
    if (windowStates() & Qt::WindowMinimized)
        setWindowStates(windowStates() & ~Qt::WindowMinimized);
    show();
    raise();
    requestActivate();
}

void MainWindow::terminateApplication()
{
    // Set before exit(), so that a Close event during shutdown skips the controller and is not
    // turned into a hide.
    m_terminating = true;
    QCoreApplication::exit(0);
}

bool MainWindow::event(QEvent *event)
{
    if (event->type() == QEvent::Close && !m_terminating && m_controller) {
        // An unset m_wayBack counts as no way back; calling an empty std::function would throw.
        switch (m_controller->windowCloseRequested(m_wayBack && m_wayBack())) {
        case HostController::CloseOutcome::close:
            break;
        case HostController::CloseOutcome::hide:
            // The app (and a running connection) stays in the tray (or the Dock).
            event->ignore();
            hide();
            return true;
        case HostController::CloseOutcome::keep:
            // A quit request: App asks or ends the application; the window stays meanwhile.
            event->ignore();
            return true;
        }
    }
    return QQuickView::event(event);
}

QuitInterceptor::QuitInterceptor(HostController &controller, MainWindow &window, QObject *parent)
    : QObject(parent), m_controller(controller), m_window(window)
{
    QGuiApplication::setQuitOnLastWindowClosed(false);
    connect(qGuiApp, &QGuiApplication::lastWindowClosed, this, [this] {
        if (m_controller.shouldTerminateAfterLastWindowClosed())
            QCoreApplication::quit();
    });
}

bool QuitInterceptor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == qApp && event->type() == QEvent::Quit) {
        if (m_controller.shouldTerminate()) {
            m_window.terminateApplication();
        }
        // Consumed whether granted or not: a refused request must not reach Qt's own quit
        // handling.
        return true;
    }
    if (watched == qApp && event->type() == QEvent::ApplicationActivate)
        m_controller.handleReopen(m_window.hasVisibleWindow());
    return QObject::eventFilter(watched, event);
}

} // namespace ravo
