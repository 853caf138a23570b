/*
 * Gets a user back into an account by order number or by e-mail. The two order forms and the
 * new-password form build a closure that obtains a session and pass it to recoverInto(), which
 * signs in, reports and enters home. The e-mail form is a step before that: it only confirms a
 * mailed code and then opens the new-password screen with the address as a route parameter. As the
 * forms can be closed while a call is pending, navigation depends on a QPointer that is still set.
 */
#include "controllers/account/recovery_controllers.h"

#include "controllers/account/account_forms.h"
#include "core/navigator.h"
#include "core/registry.h"
#include "core/route_names.h"
#include "rpc/user.h"
#include "services/sign_in.h"
#include "superio/transport.h"
#include "util/capture.h"
#include "util/messenger.h"

#include <QPointer>

namespace ravo {

namespace {

// Signs in with the session `obtain` yields and enters /home while `form` is still shown;
// the text to show otherwise (a listed refusal, or no device identifier).
QCoro::Task<std::optional<QString>> recoverInto(QPointer<FormModel> form, Registry &registry,
                                                SignIn::ObtainSession obtain, account::Refusals refusals,
                                                SignIn::Profile profile, std::optional<QString> done)
{
    // Lives in the coroutine frame, so the same object serves run() and, after the await,
    // enterHome(). The arguments other than the registry are taken by value for the same reason:
    // the caller's temporaries may be gone once this suspends.
    SignIn signIn(registry);
    std::exception_ptr failure;
    // Trouble arrives in two ways: an exception lands in failure and is looked up in the refusals,
    // while a text returned by run() is already fit to show.
    const std::optional<QString> message = co_await capture(signIn.run(std::move(obtain), profile), failure);
    if (failure)
        co_return account::refusalText(failure, refusals);
    if (message)
        co_return message;
    // Shown even when the form has been closed, because the change has taken place by then; only
    // the navigation below needs the form.
    if (done)
        Messenger::show(*done);
    if (form)
        signIn.enterHome();
    co_return std::nullopt;
}

} // namespace

OrderForgotAccountController::OrderForgotAccountController(Registry &registry, QObject *parent)
    : FormModel(registry, parent)
{
    setTitle(QStringLiteral("找回帳號"));
    setPrimaryLabel(QStringLiteral("找回"));
    m_order = addField(account::orderNumberSpec());
}

QCoro::Task<std::optional<QString>> OrderForgotAccountController::act()
{
    const QString order = m_order->text().trimmed();
    // A plain return: this act() is not a coroutine itself but hands on the task of recoverInto().
    // The temporary closure and list are safely moved into that coroutine's by-value parameters.
    // Passing nullopt as the last argument means no closing message.
    return recoverInto(this, registry(),
                       [&dio = superio::dioOf(registry()), order] { return rpc::UserProxy(dio).loginByTradeNo(order); },
                       {{-404, QStringLiteral("訂單不存在")}}, SignIn::Profile::Awaited, std::nullopt);
}

OrderForgotPasswordController::OrderForgotPasswordController(Registry &registry, QObject *parent)
    : FormModel(registry, parent)
{
    setTitle(QStringLiteral("重置密碼"));
    setPrimaryLabel(QStringLiteral("重置"));
    m_order = addField(account::orderNumberSpec());
    m_password = addField(account::newPasswordSpec());
    m_confirmation = addField(account::confirmPasswordSpec());
}

QCoro::Task<std::optional<QString>> OrderForgotPasswordController::act()
{
    // Checked first, so differing passwords never reach the service.
    if (auto differ = account::mismatch(*m_password, *m_confirmation))
        co_return differ;
    const QString order = m_order->text().trimmed();
    const QString password = m_password->text();
    const account::Refusals refusals{{-404, QStringLiteral("訂單不存在")}};
    // Named before the co_await: g++ 12 destroys a temporary closure of a co_await twice.
    const SignIn::ObtainSession obtain = [&dio = superio::dioOf(registry()), order, password] {
        // Setting the new password also yields the session, so no separate login call follows.
        return rpc::UserProxy(dio).resetPasswordByTradeNo(order, password);
    };
    // The co_return above makes this function a coroutine, so it has to await the inner task
    // instead of returning it.
    co_return co_await recoverInto(this, registry(), obtain, refusals, SignIn::Profile::InBackground,
                                   account::passwordSetText);
}

EmailForgotPasswordController::EmailForgotPasswordController(Registry &registry, QObject *parent)
    : VcodeFormModel(registry, parent)
{
    setTitle(QStringLiteral("通過電郵找回密碼"));
    setPrimaryLabel(QStringLiteral("下一步"));
    m_email = addField(account::emailSpec());
    m_code = addCodeField(account::codeSpec());
}

QCoro::Task<std::optional<QString>> EmailForgotPasswordController::sendCode()
{
    std::exception_ptr failure;
    // The final argument, 1, must agree with the one act() gives to confirmCode(); the e-mail
    // binding form uses 0 in both places.
    co_await capture(rpc::UserProxy(superio::dioOf(registry())).sendCode(m_email->text().trimmed(), 1), failure);
    if (failure) {
        // Named: g++ 12 mishandles a braced temporary in a co_return.
        const account::Refusals refusals{{-401, QStringLiteral("電郵未綁定，請綁定電郵或嘗試其他方式")},
                                                 {-403, QStringLiteral("發送過於頻繁")}};
        co_return account::refusalText(failure, refusals);
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> EmailForgotPasswordController::act()
{
    // One trimmed copy serves both the confirmation and the next route, so editing the field
    // during the call cannot make the two differ.
    const QString email = m_email->text().trimmed();
    QPointer<EmailForgotPasswordController> self(this);
    Registry &registry = this->registry();
    std::exception_ptr failure;
    co_await capture(rpc::UserProxy(superio::dioOf(registry)).confirmCode(email, m_code->text().trimmed(), 1), failure);
    if (failure) {
        // Named: g++ 12 mishandles a braced temporary in a co_return.
        const account::Refusals refusals{{-401, QStringLiteral("電郵未綁定")}, {-403, QStringLiteral("驗證碼錯誤")}};
        co_return account::refusalText(failure, refusals);
    }
    // Uses go(), not a replacement of the routes, and hands over the confirmed address. Nothing is
    // signed in at this point; that happens in the next form's act().
    if (self)
        registry.get<Navigator>().go(routes::forgotNewPasswordByEmail, {{QStringLiteral("email"), email}});
    co_return std::nullopt;
}

// The address comes from the caller and is not shown as a field, so this form has only the two
// password inputs to check.
NewEmailForgotPasswordController::NewEmailForgotPasswordController(Registry &registry, QString email, QObject *parent)
    : FormModel(registry, parent), m_email(std::move(email))
{
    setTitle(QStringLiteral("重置密碼"));
    setPrimaryLabel(QStringLiteral("重置"));
    m_password = addField(account::newPasswordSpec());
    m_confirmation = addField(account::confirmPasswordSpec());
}

QCoro::Task<std::optional<QString>> NewEmailForgotPasswordController::act()
{
    if (auto differ = account::mismatch(*m_password, *m_confirmation))
        co_return differ;
    // Copied out of the member so that the closure can capture the value and not this.
    const QString email = m_email;
    const QString password = m_password->text();
    // Here -403 reports a code that has lapsed, while in the previous form it means sending too
    // often or a wrong code, so each step keeps its own list.
    const account::Refusals refusals{{-404, QStringLiteral("電郵不存在")}, {-403, QStringLiteral("驗證碼已失效")}};
    // Named before the co_await: g++ 12 destroys a temporary closure of a co_await twice.
    const SignIn::ObtainSession obtain = [&dio = superio::dioOf(registry()), email, password] {
        return rpc::UserProxy(dio).resetPasswordByEmail(email, password);
    };
    co_return co_await recoverInto(this, registry(), obtain, refusals, SignIn::Profile::InBackground,
                                   account::passwordSetText);
}

} // namespace ravo
