#pragma once
// The AT-SPI tree of this process as a screen reader reads it (atspi_names.py, in a process
// of its own so this one keeps answering the bus meanwhile).
#include <QObject>
#include <QProcess>
#include <QVariantList>

namespace ravo::testing {

class AccessibleTree : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool reading READ reading NOTIFY readingChanged)
    Q_PROPERTY(QVariantList controls READ controls NOTIFY readingChanged)
    Q_PROPERTY(QString error READ error NOTIFY readingChanged)
public:
    using QObject::QObject;

    // Starts a read; `reading` turns false when `controls` ({role, name} each) or `error` is in.
    Q_INVOKABLE void read();
    bool reading() const { return m_reader.state() != QProcess::NotRunning; }
    QVariantList controls() const { return m_controls; }
    QString error() const { return m_error; }

signals:
    void readingChanged();

private:
    void finish();

    QProcess m_reader;
    QVariantList m_controls;
    QString m_error;
};

} // namespace ravo::testing
