#pragma once
// Levers of the settings screen tests beyond the connect harness: stored settings, who
// listens on a port, and which way Chromium sends a host under the PAC file the app serves
// (straight from Chromium, or out of the node's ss-server at the far end of the tunnel).
#include <QObject>
#include <QVariant>

namespace ravo {
class Registry;
}

namespace ravo::testing {

class RoutingHarness : public QObject
{
    Q_OBJECT
public:
    explicit RoutingHarness(Registry &registry, QObject *parent = nullptr);

    // The stored value of a settings key; undefined when absent.
    Q_INVOKABLE QVariant setting(const QString &key) const;
    // The programs listening on this TCP port (lsof).
    Q_INVOKABLE QStringList listeners(int port) const;
    // A loopback port nobody listens on, above the engine's automatic range.
    Q_INVOKABLE int freePort() const;
    // A name that Chromium (mapped) and the node's ss-server (through /etc/hosts) both reach
    // on loopback: this machine's name. Empty when it does not resolve to loopback.
    Q_INVOKABLE QString loopbackName() const;
    // Loads a page in headless Chromium under the PAC file at pacUrl, with a picture on each
    // host; gives for each host the program that fetched it ("ss-server" when it came
    // through the tunnel), or "" when nothing reached the page's server.
    Q_INVOKABLE QVariantMap routes(const QString &pacUrl, const QStringList &hosts);

private:
    Registry &m_registry;
};

} // namespace ravo::testing
