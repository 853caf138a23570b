#pragma once
// Behind the screens that change the signed-in account's credentials: binding an e-mail
// with a mailed code ("綁定電郵", /personal/email) and setting or changing the password
// (/personal/password). Both return to the screen below on success.
#include "controllers/common/vcode_form_model.h"

namespace ravo {

class EmailController : public ravo::VcodeFormModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("bound to the /personal/email route")
public:
    explicit EmailController(Registry &registry, QObject *parent = nullptr);

protected:
    QCoro::Task<std::optional<QString>> sendCode() override;
    QCoro::Task<std::optional<QString>> act() override;

private:
    FormField *m_email;
    FormField *m_code;
};

// "變更密碼" with the old password when the account has one, else "設置密碼" with only the
// new one and its confirmation (decided when the screen opens).
class PasswordController : public ravo::FormModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("bound to the /personal/password route")
public:
    explicit PasswordController(Registry &registry, QObject *parent = nullptr);

protected:
    QCoro::Task<std::optional<QString>> act() override;

private:
    FormField *m_old = nullptr; // only when the account has a password
    FormField *m_password;
    FormField *m_confirmation;
};

} // namespace ravo
