/*
 * Finds the primary service in two steps, a device name from route and then the service that
 * networksetup lists for it, and reads that service's proxy settings with four more networksetup
 * runs. A failed run arrives as empty text, so it ends as an empty name or an empty list.
 */
#include "proxy/system_proxy_reader.h"

#include "proxy/tools.h"

namespace ravo::proxy {

QCoro::Task<QString> SystemProxyReader::primaryService()
{
    const QStringList query{QStringLiteral("get"), QStringLiteral("1.1.1.1")};
    const QString route = co_await m_tools.runForOutput(Tools::Tool::route, query);
    const QString device = routeInterface(route);
    // No device means route failed or printed no interface line, so the listing could match
    // nothing.
    if (device.isEmpty())
        co_return QString();
    const QStringList listing{QStringLiteral("-listnetworkserviceorder")};
    const QString order = co_await m_tools.runForOutput(Tools::Tool::networksetup, listing);
    co_return serviceForDevice(order, device);
}

QCoro::Task<SystemProxyReadBack> SystemProxyReader::read(QString service)
{
    // The four queries run side by side (tasks start at once); each only reads.
    QCoro::Task<QStringList> socks = setting(QStringLiteral("-getsocksfirewallproxy"), service);
    QCoro::Task<QStringList> web = setting(QStringLiteral("-getwebproxy"), service);
    QCoro::Task<QStringList> secureWeb = setting(QStringLiteral("-getsecurewebproxy"), service);
    QCoro::Task<QStringList> autoProxy = setting(QStringLiteral("-getautoproxyurl"), service);
    SystemProxyReadBack readBack;
    readBack.socks = co_await std::move(socks);
    readBack.web = co_await std::move(web);
    readBack.secureWeb = co_await std::move(secureWeb);
    readBack.autoProxy = co_await std::move(autoProxy);
    co_return readBack;
}

QCoro::Task<QStringList> SystemProxyReader::setting(QString query, QString service)
{
    const QStringList arguments{query, service};
    const QString output = co_await m_tools.runForOutput(Tools::Tool::networksetup, arguments);
    // Empty output becomes an empty list, which SystemProxyReadBack::readable() later rejects as
    // too short.
    co_return outputLines(output);
}

} // namespace ravo::proxy
