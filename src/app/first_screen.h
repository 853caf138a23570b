#pragma once
// Picks the first real screen while the start-up screen shows: welcome without a device
// identifier or session token, home with both; never sooner than the delay.
#include <QCoro/QCoroTask>
#include <QObject>

#include <chrono>

namespace ravo {

class AppInfoSource;
class Navigator;
class SessionService;

class FirstScreen : public QObject
{
    Q_OBJECT
public:
    FirstScreen(Navigator &navigator, SessionService &session, AppInfoSource &source,
                std::chrono::milliseconds delay = std::chrono::seconds(2), QObject *parent = nullptr);

    // Run by the start-up screen each time it is built.
    Q_INVOKABLE void check();
    QCoro::Task<> run();
    // The app came back to the foreground: a dialog above the start-up screen is closed
    // and the screen is rebuilt, which checks again.
    void resumed();

    static QString target(const QString &udid, bool hasToken);

private:
    Navigator &m_navigator;
    SessionService &m_session;
    AppInfoSource &m_source;
    std::chrono::milliseconds m_delay;
    quint64 m_generation = 0;
};

} // namespace ravo
