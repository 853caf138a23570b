#pragma once
// The application's module base: every call names the application, the system and the
// device, and authenticated calls carry the session.
#include "rpc/jrpc_module.h"

namespace ravo::rpc {

// The session as the calls see it. Signed in means a non-empty token.
struct SessionCredentials {
    qint64 id = 0;
    QString token;
};

class RavoModule : public JrpcModule {
public:
    using SessionSource = std::function<SessionCredentials()>;
    // Connected to the session service at start-up; without it every call is signed out.
    static void setSessionSource(SessionSource source);

    using JrpcModule::JrpcModule;

    // version, version_code, os, os_version, manufacturer, model, channel, channel_type,
    // then udid ("0" when unknown, left out when unknown and !auth), and with `auth`
    // id and token (0 and "0" when signed out).
    QueryParams queryParams(bool auth) const override;
};

} // namespace ravo::rpc
