/*
 * Runs the submission that the ticket forms share, leaving the call and its aftermath to the
 * subclass. submit() starts send() only when canSubmit() allows it; send() then raises the
 * submitting flag, awaits request() under the session guard, and goes on to either showFailure()
 * or succeeded(). The form can be destroyed at each wait, so send() checks a guarded pointer
 * before it touches members again. leave() is there for succeeded() to call as its last step.
 */
#include "controllers/support/ticket_form.h"

#include "core/navigator.h"
#include "core/registry.h"
#include "models/jrpc_error.h"
#include "services/guards.h"
#include "util/capture.h"
#include "util/logger.h"
#include "util/messenger.h"
#include "util/spawn.h"

#include <QPointer>

#include <algorithm>

namespace ravo {

namespace {
// The service's refusal for too many open tickets or unanswered messages.
constexpr qint64 tooManyOpenCode = -403;

bool isTooMany(const std::exception_ptr &failure)
{
    // Rethrowing is how the type inside an exception_ptr is examined. The pointer must not be
    // null; send() calls showFailure() only with a failure in hand.
    try {
        std::rethrow_exception(failure);
    } catch (const JrpcError &error) {
        return error.code() == tooManyOpenCode;
    } catch (...) {
        return false;
    }
}
} // namespace

TicketForm::TicketForm(Registry &registry, quint64 routeId, QString tooManyText, QObject *parent)
    : QObject(parent), m_registry(registry), m_routeId(routeId), m_tooManyText(std::move(tooManyText))
{
}

bool TicketForm::hasText(const QString &text)
{
    return !text.trimmed().isEmpty();
}

void TicketForm::setLimited(QString &field, const QString &text, int limit)
{
    // The limit counts UTF-16 units: 612 typed units are stored as the first 500. Typing one more
    // into a full field gives the same 500, so no signal is sent.
    const QString limited = text.left(limit);
    if (field == limited)
        return;
    field = limited;
    emit formChanged();
}

void TicketForm::setContent(const QString &content)
{
    setLimited(m_content, content, contentLimit());
}

bool TicketForm::canSubmit() const
{
    return !m_submitting && hasText(m_content);
}

void TicketForm::setSubmitting(bool submitting)
{
    if (submitting == m_submitting)
        return;
    m_submitting = submitting;
    emit formChanged();
}

QCoro::Task<bool> TicketForm::send()
{
    const QPointer<TicketForm> self(this);
    Registry &registry = m_registry;
    // Set before the first wait, so canSubmit() is false and a second tap does nothing. It is
    // cleared only after succeeded() has finished, which keeps the form locked while a subclass
    // waits before closing.
    setSubmitting(true);
    std::exception_ptr failure;
    const auto done = co_await capture(sessionGuard(registry, request()), failure);
    if (!self)
        co_return false;
    if (failure)
        showFailure(failure);
    else if (done)
        co_await succeeded();
    // succeeded() may have closed the form, so the pointer is tested once more.
    if (self)
        self->setSubmitting(false);
    // None without a failure: the session had expired and the user is signed out.
    co_return !failure && done;
}

void TicketForm::submit()
{
    if (canSubmit())
        spawn(send(), QStringLiteral("submit ticket form"));
}

void TicketForm::showFailure(const std::exception_ptr &failure) const
{
    if (isTooMany(failure)) {
        Messenger::show(m_tooManyText);
        return;
    }
    // Failures the standard handler does not take are logged, so they do not vanish.
    if (!guard_detail::handleRequestFailure(failure, false))
        spawn_detail::logEscaped(QStringLiteral("submit ticket form"), failure);
}

void TicketForm::leave()
{
    auto *navigator = m_registry.find<Navigator>();
    if (!navigator)
        return;
    const auto &stack = navigator->stack();
    // The predicates work on a copy of the id and not on `this`, since popping routes may end this
    // form.
    const quint64 id = m_routeId;
    const auto route = std::find_if(stack.begin(), stack.end(), [id](RouteEntry *entry) { return entry->id() == id; });
    // With the form's route already off the stack, popUntil() would have no match to stop at, and
    // back() would close some other screen.
    if (route == stack.end())
        return;
    // With a list, this form and a dialog on the stack, this closes the dialog and back() then
    // closes the form, leaving the list on top.
    navigator->popUntil([id](const RouteEntry &entry) { return entry.id() == id; });
    navigator->back();
}

} // namespace ravo
