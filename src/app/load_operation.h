#pragma once
// One load of a screen's content, for the loading views: running, done with a value, or
// failed with the text the screens show ("網路錯誤", "登錄過期", "服務錯誤", "未知錯誤")
// and its side effect (the network notice; the sign-out of an expired session).
#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariant>

#include <exception>
#include <optional>

namespace ravo {

class Registry;

class LoadOperation : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Status status READ status NOTIFY changed)
    Q_PROPERTY(QVariant value READ value NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
public:
    enum Status { Running, Done, Failed };
    Q_ENUM(Status)

    static inline const QString networkErrorText = QStringLiteral("網路錯誤");
    static inline const QString sessionExpiredText = QStringLiteral("登錄過期");
    static inline const QString serviceErrorText = QStringLiteral("服務錯誤");
    static inline const QString unknownErrorText = QStringLiteral("未知錯誤");

    // Starts the load at once. A load that completes without a value counts as failed.
    LoadOperation(Registry &registry, QCoro::Task<std::optional<QVariant>> task, QObject *parent = nullptr);

    Status status() const { return m_status; }
    QVariant value() const { return m_value; }
    QString errorText() const { return m_errorText; }

    // The text for a failure, with its side effect started.
    static QString handleFailure(Registry &registry, const std::exception_ptr &failure);

signals:
    void changed();

private:
    QCoro::Task<> run(QCoro::Task<std::optional<QVariant>> task);

    Registry &m_registry;
    Status m_status = Running;
    QVariant m_value;
    QString m_errorText;
};

} // namespace ravo
