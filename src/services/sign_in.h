#pragma once
// The steps every way of signing in shares (sign-in, the recovery paths), so that each
// screen only says how it obtains the session:
//
//     SignIn signIn(registry);
//     const SignIn::ObtainSession obtain = [=] { return rpc::UserProxy().login(account, password); };
//     if (auto message = co_await signIn.run(obtain))   // never a closure written inside a co_await:
//         co_return message;                            // g++ 12 destroys it twice
//     if (stillShown) signIn.enterHome();
#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace ravo {

class Registry;
namespace models {
struct Session;
}

class SignIn
{
public:
    using ObtainSession = std::function<QCoro::Task<models::Session>()>;
    // Whether run() waits for the profile (the recovery paths that set a new password go
    // home at once and let it arrive).
    enum class Profile { Awaited, InBackground };

    explicit SignIn(Registry &registry) : m_registry(registry) {}

    // This device's identifier, asked of the service (users.udid with the fingerprint)
    // when there is none yet. False when the service answers with an empty one.
    QCoro::Task<bool> ensureDeviceId();
    // Hands the app to the session's account: a live connection ends, the previous
    // profile and node are forgotten, and the session is stored.
    QCoro::Task<> takeOver(const models::Session &session);
    // users.info into the user service.
    QCoro::Task<> refreshProfile();
    // Fresh home controllers, and /home as the only route.
    void enterHome();

    // ensureDeviceId, obtain, takeOver, refreshProfile. None once signed in; the service-
    // error text when the device got no identifier (then nothing was asked or changed).
    // Failures of the service calls reach the caller (those of a profile refreshed in the
    // background are only logged).
    QCoro::Task<std::optional<QString>> run(ObtainSession obtain, Profile profile = Profile::Awaited);

private:
    Registry &m_registry;
};

} // namespace ravo
