#pragma once
// Reads the system proxy of the primary network service through the tools: the route to a
// public address names the interface, networksetup the service using it and its settings.
#include "proxy/tool_output.h"

#include <QCoro/QCoroTask>

namespace ravo::proxy {

class Tools;

class SystemProxyReader
{
public:
    explicit SystemProxyReader(Tools &tools) : m_tools(tools) {}

    // The primary network service's name; empty when it cannot be found.
    QCoro::Task<QString> primaryService();
    // The service's four proxy settings, as networksetup prints them.
    QCoro::Task<SystemProxyReadBack> read(QString service);

private:
    QCoro::Task<QStringList> setting(QString query, QString service);

    Tools &m_tools;
};

} // namespace ravo::proxy
