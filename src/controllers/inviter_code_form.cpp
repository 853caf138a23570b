#include "controllers/inviter_code_form.h"

#include "core/navigator.h"
#include "core/registry.h"
#include "core/route_names.h"
#include "models/jrpc_error.h"
#include "models/user_profile.h"
#include "rpc/user.h"
#include "services/guards.h"
#include "services/loading_dialog.h"
#include "services/user_service.h"
#include "util/capture.h"
#include "util/messenger.h"
#include "util/spawn.h"

#include <QCoro/QCoroTimer>
#include <QQmlEngine>
#include <QRegularExpression>

namespace ravo {

namespace {

// The refusals this screen words itself; empty for any other failure.
QString refusalText(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const JrpcError &error) {
        if (error.code() == -404)
            return QStringLiteral("邀請碼不存在");
        if (error.code() == -403)
            return QStringLiteral("無法綁定此邀請碼");
    } catch (...) {
    }
    return {};
}

// Empty when bound, the refusal text when refused; other failures pass on.
QCoro::Task<QString> bindOrRefusal(QString code)
{
    std::exception_ptr failure;
    co_await capture(rpc::UserProxy().bindInviter(code), failure);
    if (!failure)
        co_return QString();
    QString text = refusalText(failure);
    if (text.isEmpty())
        std::rethrow_exception(failure);
    co_return text;
}

} // namespace

InviterCodeForm::InviterCodeForm(Registry &registry, QObject *parent)
    : QObject(parent), m_registry(registry), m_user(registry.find<UserService>())
{
    if (m_user)
        connect(m_user, &UserService::profileChanged, this, &InviterCodeForm::boundCodeChanged);
}

// At least six ASCII letters or digits: "abc123" passes, "abc12" is refused.
QString InviterCodeForm::validate(const QString &code)
{
    // Anchored at both ends: "$" alone would let a trailing newline through.
    static const QRegularExpression valid(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9]{6,}")));
    return valid.match(code).hasMatch() ? QString() : QStringLiteral("請輸入有效的邀請碼");
}

QString InviterCodeForm::boundCode() const
{
    return m_user ? m_user->inviterCode() : QString();
}

void InviterCodeForm::setWelcome(bool welcome)
{
    if (welcome == m_welcome)
        return;
    m_welcome = welcome;
    emit welcomeChanged();
}

void InviterCodeForm::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

QCoro::Task<QString> InviterCodeForm::bind(QString code)
{
    QPointer<InviterCodeForm> self(this);
    Registry &registry = m_registry;
    const bool welcome = m_welcome;
    code = code.toUpper();
    setBusy(true);
    const auto outcome = co_await LoadingDialog::show(sessionGuard(registry, bindOrRefusal(code)));
    if (self)
        self->setBusy(false);
    // None: the dialog showed the failure, or the expired session signed the user out.
    if (!outcome || !*outcome)
        co_return QString();
    if (!(*outcome)->isEmpty())
        co_return **outcome;
    models::UserProfile bound;
    bound.inviterCode = code;
    registry.get<UserService>().update(bound);
    Messenger::show(QStringLiteral("綁定成功"));
    if (welcome) {
        co_await QCoro::sleepFor(std::chrono::seconds(1));
        registry.get<Navigator>().replaceAll(routes::home);
    }
    co_return QString();
}

void InviterCodeForm::submit(const QString &code)
{
    if (m_busy || !boundCode().isEmpty() || !validate(code).isEmpty())
        return;
    spawn(
        [](InviterCodeForm *form, QString code) -> QCoro::Task<> {
            const QString refusal = co_await form->bind(std::move(code));
            if (!refusal.isEmpty())
                Messenger::show(refusal);
        }(this, code),
        QStringLiteral("bind inviter code"));
}

void InviterCodeForm::skip()
{
    m_registry.get<Navigator>().replaceAll(routes::home);
}

} // namespace ravo
