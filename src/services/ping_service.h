#pragma once
// Latency figures per probe endpoint, so that many tiles showing one node (and their
// rebuilds) probe it at most every ten seconds. Figures: -1 no answer, 0 nothing known
// (get only), 1 or more milliseconds.
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>

#include <chrono>

namespace ravo {

struct PingWindows
{
    std::chrono::milliseconds reuse = std::chrono::seconds(10);    // ping answers from the table
    std::chrono::milliseconds validity = std::chrono::seconds(60); // get answers 0 from here on
    std::chrono::milliseconds probeTimeout = std::chrono::seconds(2);
};

class PingService : public QObject
{
    Q_OBJECT
public:
    explicit PingService(PingWindows windows = {}, QObject *parent = nullptr);

    // The recent figure, or a new probe; a probe that measured 0 ms reports 1.
    QCoro::Task<int> ping(QString host, int port);
    // ping without waiting, for screens: the figure arrives through `measured`.
    Q_INVOKABLE void probe(const QString &host, int port);
    // The figure while it is valid, else 0; never probes.
    Q_INVOKABLE int get(const QString &host, int port) const;

signals:
    // A new figure is in the table.
    void measured(const QString &host, int port, int value);

private:
    struct PingResult
    {
        int value = -1;
        QElapsedTimer age;
    };
    static QString resultKey(const QString &host, int port);

    PingWindows m_windows;
    QHash<QString, PingResult> m_results;
};

} // namespace ravo
