/*
 * Keeps the signed-in id and token in memory and mirrors them in the settings. create fills the
 * members from the store; setToken and clearToken change them first, emit changed, and only then
 * wait for the writes. Listeners therefore see the new session before it is known to be stored.
 */
#include "services/session_service.h"

#include "services/setting_service.h"
#include "util/spawn.h"

namespace ravo {

namespace {
const QString idKey = QStringLiteral("id");
const QString tokenKey = QStringLiteral("token");
} // namespace

SessionService::SessionService(SettingService &settings) : m_settings(settings) {}

std::unique_ptr<SessionService> SessionService::create(SettingService &settings)
{
    std::unique_ptr<SessionService> session(new SessionService(settings));
    session->m_id = settings.getInt(idKey).value_or(0);
    if (const auto plain = settings.getString(tokenKey)) {
        // The credential must not stay in the clear: move it under the encrypted key.
        session->m_token = *plain;
        // Captures nothing and takes its data as parameters, which live in the coroutine's frame
        // after the lambda itself is gone. The plain copy goes only after setCryptString returned
        // true; on false it stays and the next create tries again.
        auto migrate = [](SettingService &s, QString token) -> QCoro::Task<> {
            if (co_await s.setCryptString(tokenKey, token))
                co_await s.setString(tokenKey, std::nullopt);
        };
        spawn(migrate(settings, *plain), QStringLiteral("token migration"));
    } else {
        // A token that is missing or does not decrypt becomes empty, which isLogged reports as
        // signed out.
        session->m_token = settings.getCryptString(tokenKey).value_or(QString());
    }
    return session;
}

QCoro::Task<> SessionService::setToken(QString token, std::optional<qint64> id)
{
    // Without an id the current one stays and is simply written again below.
    if (id)
        m_id = *id;
    m_token = token;
    emit changed();
    // Both writes start before either is awaited: the store shows them at once.
    auto savedId = m_settings.setInt(idKey, m_id);
    auto savedToken = m_settings.setCryptString(tokenKey, std::move(token));
    co_await std::move(savedId);
    co_await std::move(savedToken);
}

QCoro::Task<> SessionService::clearToken()
{
    m_token.clear();
    emit changed();
    co_await m_settings.setCryptString(tokenKey, std::nullopt);
}

} // namespace ravo
