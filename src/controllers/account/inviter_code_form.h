#pragma once
// Behind the inviter-code screen ("綁定邀請碼"; a new account on its way from the welcome
// screen, or the personal centre): checks the code, binds it once, and on the welcome road
// offers "跳過" and goes on to /home. The form is read-only once a code is bound, and
// shows that code.
#include "controllers/common/form_model.h"

namespace ravo {

class InviterCodeForm : public ravo::FormModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("bound to the inviter-code routes")
public:
    explicit InviterCodeForm(Registry &registry, QObject *parent = nullptr);

    // Empty when the code may be sent, else the text shown under the input.
    static QString validate(const QString &code);

    bool welcome() const { return m_welcome; }
    // Opened under /welcome/inviter_code: "跳過" and the way on to /home.
    void setWelcome(bool welcome);

protected:
    QCoro::Task<std::optional<QString>> act() override;

private:
    void followBoundCode();

    FormField *m_code;
    bool m_welcome = false;
};

} // namespace ravo
