#pragma once
// Behind the sign-in screen ("帳號登錄", /login): an account number or e-mail and a
// password; a success replaces every route with /home.
#include "controllers/common/form_model.h"

namespace ravo {

class LoginController : public ravo::FormModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("bound to the /login route")
public:
    // The account starts as the stored e-mail, else the stored account number; the
    // password then takes the focus.
    explicit LoginController(Registry &registry, QObject *parent = nullptr);

protected:
    QCoro::Task<std::optional<QString>> act() override;

private:
    FormField *m_account;
    FormField *m_password;
};

} // namespace ravo
