#pragma once
// The latency figure beside a node: the cached figure at once, then a measurement when
// the tile appears and again a while after each one, for as long as the tile exists.
#include <QObject>
#include <QQmlParserStatus>
#include <QTimer>
#include <QtQmlIntegration/qqmlintegration.h>

#include <chrono>

namespace ravo {

class PingService;

// How a latency figure reads: " 超時" for no answer, " -" for no figure yet (a blank beside a
// node reads as a fault), " 123 ms"
// otherwise. The tone names its colour: "timeout", "none", "good" (< 300 ms), "fair"
// (300 to 599) or "poor" (600 and up).
struct PingLabel
{
    QString text;
    QString tone;
    bool operator==(const PingLabel &) const = default;
};
PingLabel pingLabel(int value);

class LatencyProbe : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString host READ host WRITE setHost NOTIFY nodeChanged)
    Q_PROPERTY(int port READ port WRITE setPort NOTIFY nodeChanged)
    Q_PROPERTY(int value READ value NOTIFY valueChanged)
    Q_PROPERTY(QString text READ text NOTIFY valueChanged)
    Q_PROPERTY(QString tone READ tone NOTIFY valueChanged)
    // False while the tile is hidden: no measurement until it shows again.
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
public:
    static constexpr std::chrono::milliseconds defaultRepeat = std::chrono::seconds(15);

    // For QML: the PingService of the engine's registry, measuring every 15 s.
    explicit LatencyProbe(QObject *parent = nullptr);
    LatencyProbe(PingService *ping, std::chrono::milliseconds repeat, QObject *parent = nullptr);

    QString host() const { return m_host; }
    void setHost(const QString &host);
    int port() const { return m_port; }
    void setPort(int port);
    int value() const { return m_value; }
    QString text() const { return pingLabel(m_value).text; }
    QString tone() const { return pingLabel(m_value).tone; }
    bool active() const { return m_active; }
    void setActive(bool active);

    void classBegin() override;
    // The tile is shown: start measuring (never for port 0).
    void componentComplete() override;

signals:
    void nodeChanged();
    void valueChanged();
    void activeChanged();

private:
    void showCached();
    void setValue(int value);
    void measure();

    PingService *m_ping;
    QString m_host;
    int m_port = 0;
    int m_value = 0;
    bool m_shown = false;
    bool m_active = true;
    QTimer m_next;
};

} // namespace ravo
