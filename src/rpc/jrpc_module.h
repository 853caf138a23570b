#pragma once
// One service module (the "users" of /api/v1/users/login). Subclasses supply the
// identity every call carries in its query.
#include "rpc/jrpc.h"

namespace ravo::rpc {

class JrpcModule {
public:
    // Calls go through the current client of `dio`.
    JrpcModule(RavoDio &dio, QString name, std::optional<QString> ver = std::nullopt);
    virtual ~JrpcModule() = default;

    const QString &name() const { return m_name; }
    const std::optional<QString> &ver() const { return m_ver; }

    // The common URL query parameters; `auth` adds the session.
    virtual QueryParams queryParams(bool auth) const = 0;

    // Calls `method` of this module with the module's version unless options.ver is set.
    // Everything is taken from the module at once, so the module object need not outlive
    // the returned task.
    QCoro::Task<QJsonValue> call(const QString &method, JrpcOptions options = {}, bool auth = true) const;

private:
    RavoDio *m_dio;
    QString m_name;
    std::optional<QString> m_ver;
};

} // namespace ravo::rpc
