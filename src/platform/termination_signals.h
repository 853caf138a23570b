#pragma once
// The termination signals a logout, a service manager or a terminal sends (SIGTERM, SIGHUP,
// SIGINT), turned into a Qt signal on the event loop. The handler only writes the signal's
// number into a pipe; everything else happens on the loop. One watcher per process.
#include <QObject>

#include <memory>

class QSocketNotifier;

namespace ravo {

class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignals(QObject *parent = nullptr);
    // Puts the previous handlers back.
    ~TerminationSignals() override;

signals:
    void received(int signal);

private:
    void readPending();

    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace ravo
