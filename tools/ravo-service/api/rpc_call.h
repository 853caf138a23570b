#pragma once

#include "api/form_codec.h"
#include "state/accounts.h"

#include <QJsonValue>
#include <optional>

namespace ravo::service {

class NodeFleet;

// A refusal that becomes the reply {"error": {"code", "message"}}.
struct RpcError
{
    int code;
    QString message;
};

[[noreturn]] void refuse(int code, const QString &message);

// Everything a method handler may use.
struct ServiceContext
{
    Store &store;
    Accounts &accounts;
    NodeFleet &fleet;
    QString baseUrl;  // https://127.0.0.1:<port>
    QString adminUrl; // http://127.0.0.1:<port>
};

// One call: typed access to the form parameters and the identity query parameters.
// Getters refuse with -400 and a clear message when a parameter is missing or malformed.
class RpcCall
{
public:
    RpcCall(ServiceContext &context, FormFields query, FormFields form);

    QString text(const QString &name) const;
    std::optional<QString> optionalText(const QString &name) const;
    qint64 integer(const QString &name) const;
    std::optional<qint64> optionalInteger(const QString &name) const;
    bool flag(const QString &name) const;

    std::optional<QString> queryValue(const QString &name) const;
    DeviceInfo device() const;

    // The signed-in user: `id` and `token` must name a live session, else -401.
    User &user();
    QString token() const;

    ServiceContext &context() { return _context; }
    Store &store() { return _context.store; }
    Accounts &accounts() { return _context.accounts; }

private:
    static std::optional<QString> find(const FormFields &fields, const QString &name);

    ServiceContext &_context;
    FormFields _query;
    FormFields _form;
};

} // namespace ravo::service
