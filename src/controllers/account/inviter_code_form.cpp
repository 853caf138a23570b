/*
 * Binds an inviter code to the account and keeps the form in step with the stored profile.
 * followBoundCode() runs at construction and on each profileChanged signal, so a code bound by
 * whatever route fills the field and locks the form. The welcome flag adds a skip button and
 * decides whether a successful binding moves on to home or stays on the screen.
 */
#include "controllers/account/inviter_code_form.h"

#include "controllers/account/account_forms.h"
#include "core/navigator.h"
#include "core/registry.h"
#include "core/route_names.h"
#include "models/user_profile.h"
#include "rpc/user.h"
#include "services/user_service.h"
#include "superio/transport.h"
#include "util/capture.h"
#include "util/messenger.h"

#include <QCoro/QCoroTimer>
#include <QPointer>
#include <QRegularExpression>

namespace ravo {

InviterCodeForm::InviterCodeForm(Registry &registry, QObject *parent) : FormModel(registry, parent)
{
    setTitle(QStringLiteral("綁定邀請碼"));
    setPrimaryLabel(QStringLiteral("綁定"));
    m_code = addField({.label = QStringLiteral("邀請碼"), .maxLength = 16, .rule = validate});
    if (auto *user = registry.find<UserService>())
        connect(user, &UserService::profileChanged, this, &InviterCodeForm::followBoundCode);
    // The signal reports later changes only, so the present state is read once by hand. This must
    // come after addField(), because it may write to m_code.
    followBoundCode();
}

QString InviterCodeForm::validate(const QString &code)
{
    // Anchored at both ends: "$" alone would let a trailing newline through.
    static const QRegularExpression valid(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9]{6,}")));
    // "AB12CD" passes; "AB12C" is too short, and "AB 12CD" fails because spaces are neither
    // allowed nor trimmed.
    return valid.match(code).hasMatch() ? QString() : QStringLiteral("請輸入有效的邀請碼");
}

void InviterCodeForm::setWelcome(bool welcome)
{
    if (welcome == m_welcome)
        return;
    m_welcome = welcome;
    // Leaving the welcome state clears the button by passing an empty label and an empty action.
    setSecondary(welcome ? QStringLiteral("跳過") : QString(),
                 welcome ? Action([this] { registry().get<Navigator>().replaceAll(routes::home); }) : Action());
}

void InviterCodeForm::followBoundCode()
{
    const auto *user = registry().find<UserService>();
    const QString bound = user ? user->inviterCode() : QString();
    if (!bound.isEmpty())
        m_code->setText(bound);
    // With no bound code the form is enabled and the typed text is left alone.
    setEnabled(bound.isEmpty());
}

QCoro::Task<std::optional<QString>> InviterCodeForm::act()
{
    // Validation admits lower case, so "ab12cd" is sent, and later stored, as "AB12CD".
    const QString code = m_code->text().toUpper();
    // Copied before the await, since the member may no longer exist afterwards.
    const bool welcome = m_welcome;
    QPointer<InviterCodeForm> self(this);
    Registry &registry = this->registry();
    std::exception_ptr failure;
    co_await capture(rpc::UserProxy(superio::dioOf(registry)).bindInviter(code), failure);
    if (failure) {
        // Named: g++ 12 mishandles a braced temporary in a co_return.
        const account::Refusals refusals{{-404, QStringLiteral("邀請碼不存在")},
                                                 {-403, QStringLiteral("無法綁定此邀請碼")}};
        co_return account::refusalText(failure, refusals);
    }
    models::UserProfile bound;
    bound.inviterCode = code;
    registry.get<UserService>().update(bound);
    Messenger::show(QStringLiteral("綁定成功"));
    if (welcome) {
        // The form can also be closed during this one-second pause, so self is tested after it and
        // not before.
        co_await QCoro::sleepFor(std::chrono::seconds(1));
        if (self)
            registry.get<Navigator>().replaceAll(routes::home);
    }
    co_return std::nullopt;
}

} // namespace ravo
