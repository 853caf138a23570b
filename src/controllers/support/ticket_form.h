#pragma once
// What the new-ticket form and the reply form share: a text of up to 500 characters, the
// rule that enables "提交", the submitting flag, and how a submission ends (a refusal for
// too many open items in its own words, the standard failure messages otherwise, and the
// way back once it went through). Messages are shown only while the form exists.
#include <QCoro/QCoroTask>
#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>

#include <exception>

namespace ravo {

class Registry;
class RouteEntry;

class TicketForm : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the ticket forms' common part")
    Q_PROPERTY(QString content READ content WRITE setContent NOTIFY formChanged)
    Q_PROPERTY(int contentLimit READ contentLimit CONSTANT)
    Q_PROPERTY(bool submitting READ submitting NOTIFY formChanged)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY formChanged)
public:
    static constexpr int contentLimit() { return 500; }

    QString content() const { return m_content; }
    // Longer texts are cut to the limit.
    void setContent(const QString &content);
    bool submitting() const { return m_submitting; }
    // Not while submitting, and only with more than white space in every text.
    virtual bool canSubmit() const;

    // Sends the form; true when it went through.
    QCoro::Task<bool> send();
    // For the screen: sends unless it cannot.
    Q_INVOKABLE void submit();

    // Something other than white space.
    static bool hasText(const QString &text);

signals:
    void formChanged();

protected:
    // `tooManyText`: the answer to the service's refusal for too many open items (-403).
    TicketForm(Registry &registry, quint64 routeId, QString tooManyText, QObject *parent = nullptr);

    // The call itself, with the texts as typed.
    virtual QCoro::Task<> request() = 0;
    // After it went through, while the form still exists.
    virtual QCoro::Task<> succeeded() = 0;
    // Back below this form's route, closing whatever lies over it.
    void leave();
    void setLimited(QString &field, const QString &text, int limit);

    Registry &m_registry;

private:
    void setSubmitting(bool submitting);
    void showFailure(const std::exception_ptr &failure) const;

    quint64 m_routeId;
    QString m_tooManyText;
    QString m_content;
    bool m_submitting = false;
};

} // namespace ravo
