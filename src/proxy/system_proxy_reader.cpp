#include "proxy/system_proxy_reader.h"

#include "proxy/tools.h"

namespace ravo::proxy {

QCoro::Task<QString> SystemProxyReader::primaryService()
{
    const QStringList query{QStringLiteral("get"), QStringLiteral("1.1.1.1")};
    const QString route = co_await m_tools.runForOutput(Tools::Tool::route, query);
    const QString device = routeInterface(route);
    if (device.isEmpty())
        co_return QString();
    const QStringList listing{QStringLiteral("-listnetworkserviceorder")};
    const QString order = co_await m_tools.runForOutput(Tools::Tool::networksetup, listing);
    co_return serviceForDevice(order, device);
}

QCoro::Task<SystemProxyReadBack> SystemProxyReader::read(QString service)
{
    SystemProxyReadBack readBack;
    readBack.socks = co_await setting(QStringLiteral("-getsocksfirewallproxy"), service);
    readBack.web = co_await setting(QStringLiteral("-getwebproxy"), service);
    readBack.secureWeb = co_await setting(QStringLiteral("-getsecurewebproxy"), service);
    readBack.autoProxy = co_await setting(QStringLiteral("-getautoproxyurl"), service);
    co_return readBack;
}

QCoro::Task<QStringList> SystemProxyReader::setting(QString query, QString service)
{
    const QStringList arguments{query, service};
    const QString output = co_await m_tools.runForOutput(Tools::Tool::networksetup, arguments);
    co_return outputLines(output);
}

} // namespace ravo::proxy
