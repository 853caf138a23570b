#pragma once
// Whether the app is in the foreground, for everything that should sleep while nobody looks
// (polling, refresh timers). On a desktop the app is paused when its window is hidden (the
// close button hides it) or minimised, and resumed when the window shows again; the app layer
// feeds the window's visibility in here, screens only listen.
#include <QObject>

namespace ravo {

class AppLifecycle : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Announces the change; the same state again announces nothing.
    void setForeground(bool foreground);

signals:
    void paused();
    void resumed();

private:
    bool m_foreground = true;
};

} // namespace ravo
