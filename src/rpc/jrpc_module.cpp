#include "rpc/jrpc_module.h"

namespace ravo::rpc {

JrpcModule::JrpcModule(RavoDio &dio, QString name, std::optional<QString> ver)
    : m_dio(&dio), m_name(std::move(name)), m_ver(std::move(ver))
{
}

QCoro::Task<QJsonValue> JrpcModule::call(const QString &method, JrpcOptions options, bool auth) const
{
    if (!options.ver)
        options.ver = m_ver;
    return Jrpc::call(*m_dio, m_name, method, queryParams(auth), std::move(options));
}

} // namespace ravo::rpc
