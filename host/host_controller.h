#pragma once
// The host side of the platform channel and the termination handshake: the host never
// quits on a user's request without asking App first.
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace ravo {

class ChannelMessenger;
class MethodChannel;
struct MethodResult;

// What the handshake does to the window and the application.
class HostWindowOps
{
public:
    virtual ~HostWindowOps() = default;
    virtual void bringToFront() = 0;
    virtual bool hasVisibleWindow() const = 0;
    virtual void terminateApplication() = 0;
};

class HostController : public QObject
{
    Q_OBJECT
public:
    HostController(ChannelMessenger &messenger, QString resourcePath, HostWindowOps &ops, QObject *parent = nullptr);
    ~HostController() override;

    // A quit request from the system or the user: true grants it now; otherwise App is
    // asked (onClose) and the request is cancelled until App answers.
    bool shouldTerminate();
    // The last window closed: quit only when App asked for it (tray's close entry).
    bool shouldTerminateAfterLastWindowClosed() const { return m_closeApp; }
    // Dock icon / activation with no visible window: bring the window back.
    bool handleReopen(bool hasVisibleWindows);

    // The window's close button. `wayBack`: something brings a hidden window back (the tray
    // icon; the Dock on macOS).
    enum class CloseOutcome {
        close, // App asked to close the application (the tray's close entry): let it close
        hide,  // only hide: the tray icon (the Dock) brings the window back
        keep,  // no tray: it was a quit request; the window stays while App decides
    };
    CloseOutcome windowCloseRequested(bool wayBack);

    bool closeApp() const { return m_closeApp; }
    bool termApp() const { return m_termApp; }

private:
    MethodResult handleCall(const QString &method);

    std::unique_ptr<MethodChannel> m_channel;
    QString m_resourcePath;
    HostWindowOps &m_ops;
    bool m_closeApp = false;
    bool m_termApp = false;
};

} // namespace ravo
