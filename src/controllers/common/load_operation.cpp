#include "controllers/common/load_operation.h"

#include "services/guards.h"
#include "util/capture.h"
#include "util/spawn.h"

namespace ravo {

namespace {
// The load's value, or the failure text with its side effect started: the operation may be
// gone by then, the sign-out of an expired session still happens.
QCoro::Task<LoadOperation::Outcome> outcomeOf(Registry &registry, QCoro::Task<std::optional<QVariant>> task)
{
    // The load started before this frame did: its calls carry this token.
    const QString token = guard_detail::currentToken(registry);
    std::exception_ptr failure;
    const std::optional<QVariant> value = co_await capture(std::move(task), failure);
    if (value && !failure)
        co_return LoadOperation::Outcome{*value, {}};
    co_return LoadOperation::Outcome{std::nullopt, handleLoadFailure(registry, failure, token)};
}
} // namespace

LoadOperation::LoadOperation(Registry &registry, QCoro::Task<std::optional<QVariant>> task, QObject *parent)
    : QObject(parent)
{
    spawnFor(this, outcomeOf(registry, std::move(task)), &LoadOperation::finish, QStringLiteral("load"));
}

void LoadOperation::finish(Outcome outcome)
{
    if (outcome.value) {
        m_status = Done;
        m_value = *outcome.value;
    } else {
        m_status = Failed;
        m_errorText = outcome.errorText;
    }
    emit changed();
}

} // namespace ravo
