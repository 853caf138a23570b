#pragma once
// Opens deep links ("ravo:///<route>?<parameters>") as routes and other addresses with
// the system.
#include <QCoro/QCoroTask>
#include <QObject>

namespace ravo {

class Navigator;
class UrlLauncher;

class Links : public QObject
{
    Q_OBJECT
public:
    Links(Navigator &navigator, UrlLauncher &launcher, QObject *parent = nullptr);

    // Completes when the opened route is popped (deep links) or the system took the address.
    QCoro::Task<> openUrl(QString url);
    QCoro::Task<bool> canOpenUrl(QString url);

    // For screens: open without waiting.
    Q_INVOKABLE void open(const QString &url);

private:
    Navigator &m_navigator;
    UrlLauncher &m_launcher;
};

} // namespace ravo
