#pragma once
// One load of a screen's content, for the loading views: running, done with a value, or
// failed with the text the screens show and its side effect (see handleLoadFailure).
#include <QCoro/QCoroTask>
#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>
#include <QVariant>

#include <exception>
#include <optional>

namespace ravo {

class Registry;

class LoadOperation : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("started by the controllers")
    Q_PROPERTY(Status status READ status NOTIFY changed)
    Q_PROPERTY(QVariant value READ value NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
public:
    enum Status { Running, Done, Failed };
    Q_ENUM(Status)

    // Starts the load at once. A load that completes without a value counts as failed.
    LoadOperation(Registry &registry, QCoro::Task<std::optional<QVariant>> task, QObject *parent = nullptr);

    Status status() const { return m_status; }
    QVariant value() const { return m_value; }
    QString errorText() const { return m_errorText; }

    // How the load ended: the value, or none and the text.
    struct Outcome
    {
        std::optional<QVariant> value;
        QString errorText;
    };

signals:
    void changed();

private:
    void finish(Outcome outcome);

    Status m_status = Running;
    QVariant m_value;
    QString m_errorText;
};

} // namespace ravo
