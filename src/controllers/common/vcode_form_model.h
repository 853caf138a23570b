#pragma once
// The state behind VcodeFormPage (qml/widget/VcodeFormPage.qml): a FormModel whose inputs
// (an address) are followed by a second group for the code mailed to it, and a link that
// mails the code. After a send the link counts 60 seconds down ("<n>s") and then offers
// "再次發送"; it acts only while the form is not loading, no countdown runs and the first
// group is accepted. A screen derives from it, adds the address with addField and the code
// with addCodeField, and says how the code is sent (sendCode) and what the primary button
// does (act). Both complete with a text to show or none; a text from sendCode also ends the
// countdown, while a failure of it is ignored (the countdown runs on).
#include "controllers/common/countdown.h"
#include "controllers/common/form_model.h"

namespace ravo {

class VcodeFormModel : public ravo::FormModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the base of the code form controllers")
    Q_PROPERTY(QQmlListProperty<ravo::FormField> codeFields READ codeFieldList CONSTANT)
    Q_PROPERTY(QString helpText READ helpText CONSTANT)
    Q_PROPERTY(QString sendLabel READ sendLabel NOTIFY sendStateChanged)
    Q_PROPERTY(bool sendActive READ sendActive NOTIFY sendStateChanged)
    // Milliseconds per counted second; tests shorten it.
    Q_PROPERTY(int countdownStep READ countdownStep WRITE setCountdownStep NOTIFY sendStateChanged)
public:
    static constexpr int kCountdownSeconds = 60;
    static inline const QString sendText = QStringLiteral("發送驗證碼");
    static inline const QString resendText = QStringLiteral("再次發送");

    const QList<FormField *> &codeFields() const { return m_codeFields; }
    QQmlListProperty<FormField> codeFieldList() { return {this, &m_codeFields}; }
    QString helpText() const;
    QString sendLabel() const;
    bool sendActive() const;
    int remainingSeconds() const { return m_countdown.remaining(); }
    int countdownStep() const { return int(m_countdown.step().count()); }
    void setCountdownStep(int milliseconds);
    bool firstGroupValid() const { return allValid(); }
    bool codeValid() const { return m_codeValid; }

    // The link's press; completes when the send and its message are done.
    QCoro::Task<> pressSend();
    // For the screen: pressSend() without waiting.
    Q_INVOKABLE void send();

signals:
    void sendStateChanged();
    // The code input should take the focus (a code is on its way).
    void codeFocusRequested();

protected:
    explicit VcodeFormModel(Registry &registry, QObject *parent = nullptr);

    FormField *addCodeField(FormField::Spec spec);
    virtual QCoro::Task<std::optional<QString>> sendCode() = 0;

    bool inputsAccepted() const override { return firstGroupValid() && m_codeValid; }
    QList<FormField *> allInputs() const override { return fields() + m_codeFields; }
    void inputEdited() override;

private:
    QList<FormField *> m_codeFields;
    // Untouched code inputs do not hold the button back: the press shows their message.
    bool m_codeValid = true;
    bool m_sent = false;
    Countdown m_countdown;
};

} // namespace ravo
