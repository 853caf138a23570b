#include "rpc/jrpc_module.h"

namespace ravo::rpc {

JrpcModule::JrpcModule(QString name, std::optional<QString> ver) : _name(std::move(name)), _ver(std::move(ver)) {}

QCoro::Task<QJsonValue> JrpcModule::call(const QString &method, JrpcOptions options, bool auth) const
{
    if (!options.ver)
        options.ver = _ver;
    return Jrpc::call(_name, method, queryParams(auth), std::move(options));
}

} // namespace ravo::rpc
