#pragma once
// Behind the recovery screens: back into an account with an order number paid earlier
// (find the account, or set a new password) or with the bound e-mail (a mailed code, then
// a new password). Every path ends signed in on /home with every other route gone.
#include "controllers/common/vcode_form_model.h"

namespace ravo {

// "找回帳號" (/forgot/account_by_order): the order number signs in.
class OrderForgotAccountController : public ravo::FormModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("bound to /forgot/account_by_order")
public:
    explicit OrderForgotAccountController(Registry &registry, QObject *parent = nullptr);

protected:
    QCoro::Task<std::optional<QString>> act() override;

private:
    FormField *m_order;
};

// "重置密碼" (/forgot/password_by_order): the order number and a new password.
class OrderForgotPasswordController : public ravo::FormModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("bound to /forgot/password_by_order")
public:
    explicit OrderForgotPasswordController(Registry &registry, QObject *parent = nullptr);

protected:
    QCoro::Task<std::optional<QString>> act() override;

private:
    FormField *m_order;
    FormField *m_password;
    FormField *m_confirmation;
};

// "通過電郵找回密碼" (/forgot/password_by_email): a code mailed to the bound address; once
// it is confirmed the new password is asked on the next screen.
class EmailForgotPasswordController : public ravo::VcodeFormModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("bound to /forgot/password_by_email")
public:
    explicit EmailForgotPasswordController(Registry &registry, QObject *parent = nullptr);

protected:
    QCoro::Task<std::optional<QString>> sendCode() override;
    QCoro::Task<std::optional<QString>> act() override;

private:
    FormField *m_email;
    FormField *m_code;
};

// "重置密碼" (/forgot/new_password_by_email?email=): the new password for the address the
// previous screen confirmed.
class NewEmailForgotPasswordController : public ravo::FormModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("bound to /forgot/new_password_by_email")
public:
    NewEmailForgotPasswordController(Registry &registry, QString email, QObject *parent = nullptr);

protected:
    QCoro::Task<std::optional<QString>> act() override;

private:
    QString m_email;
    FormField *m_password;
    FormField *m_confirmation;
};

} // namespace ravo
