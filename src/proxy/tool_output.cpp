#include "proxy/tool_output.h"

#include <QRegularExpression>
#include <QUrl>

namespace ravo::proxy {

namespace {

const QString kEnabled = QStringLiteral("Enabled: Yes");
const QString kLoopbackServer = QStringLiteral("Server: 127.0.0.1");

QString portLine(int port)
{
    return QStringLiteral("Port: ") + QString::number(port);
}

// Compares server and port only; systemProxyMatches has the enabled flags checked by allManual()
// first.
bool pointsAt(const QStringList &proxy, int port)
{
    return proxy.value(1) == kLoopbackServer && proxy.value(2) == portLine(port);
}

// The port of an enabled manual proxy at 127.0.0.1.
std::optional<int> enabledLoopbackPort(const QStringList &proxy)
{
    static const QRegularExpression portLine(QStringLiteral("^Port: (\\d{1,5})$"));
    const QRegularExpressionMatch port = portLine.match(proxy.value(2));
    if (proxy.value(0) != kEnabled || proxy.value(1) != kLoopbackServer || !port.hasMatch())
        return std::nullopt;
    return port.captured(1).toInt();
}

} // namespace

QStringList outputLines(const QString &output)
{
    QStringList lines = output.split(u'\n');
    // "a\nb\n" splits into "a", "b" and "", and just that last piece goes. Blank lines elsewhere
    // stay, because callers count positions.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString &line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    return lines;
}

QSet<int> listedPorts(const QString &lsofOutput)
{
    // The lookahead refuses a longer number instead of cutting it: in ":123456" every shorter
    // match is still followed by a digit.
    static const QRegularExpression port(QStringLiteral(":(\\d{1,5})(?!\\d)"));
    QSet<int> ports;
    for (auto it = port.globalMatch(lsofOutput); it.hasNext();)
        ports.insert(it.next().captured(1).toInt());
    return ports;
}

QString routeInterface(const QString &routeOutput)
{
    static const QRegularExpression line(QStringLiteral("interface: ([^\\r\\n]*)"));
    return line.match(routeOutput).captured(1).trimmed();
}

QString serviceForDevice(const QString &serviceOrder, const QString &device)
{
    // With an empty device the pattern below would match a line whose device field is blank.
    if (device.isEmpty())
        return {};
    // The device name must end where the line's name ends: "en1" is not "en10".
    const QRegularExpression deviceField(QStringLiteral("Device: ") + QRegularExpression::escape(device)
                                         + QStringLiteral("(?![\\w.])"));
    static const QString portField = QStringLiteral("(Hardware Port: ");
    for (const QString &line : outputLines(serviceOrder)) {
        if (!deviceField.match(line).hasMatch())
            continue;
        const qsizetype start = line.indexOf(portField);
        // The last ", " ends the name, so a name with a comma stays whole. In "(Hardware Port:
        // Wi-Fi, Device: en0)" start is 0, the field is 16 long and end is 21, which leaves the 5
        // characters "Wi-Fi".
        const qsizetype end = line.lastIndexOf(QStringLiteral(", "));
        if (start < 0 || end < start + portField.size())
            return {};
        return line.mid(start + portField.size(), end - start - portField.size());
    }
    return {};
}

bool SystemProxyReadBack::readable() const
{
    return socks.size() >= 4 && web.size() >= 4 && secureWeb.size() >= 4 && autoProxy.size() >= 2;
}

bool SystemProxyReadBack::allManual() const
{
    return socks.value(0) == kEnabled && web.value(0) == kEnabled && secureWeb.value(0) == kEnabled;
}

bool SystemProxyReadBack::autoEnabled() const
{
    return autoProxy.value(1) == kEnabled;
}

bool systemProxyMatches(const SystemProxyReadBack &readBack, const ExpectedSystemProxy &expected)
{
    if (!readBack.readable() || !expected.proxyServerRunning)
        return false;
    const bool allManual = readBack.allManual();
    const bool autoOn = readBack.autoEnabled();
    if (expected.pacUrl)
        return autoOn && !allManual && readBack.autoProxy.value(0) == QStringLiteral("URL: ") + *expected.pacUrl;
    return allManual && !autoOn && pointsAt(readBack.socks, expected.socksPort)
           && pointsAt(readBack.web, expected.httpPort) && pointsAt(readBack.secureWeb, expected.httpPort);
}

QSet<int> systemProxyLoopbackPorts(const SystemProxyReadBack &readBack)
{
    QSet<int> ports;
    for (const QStringList *proxy : {&readBack.socks, &readBack.web, &readBack.secureWeb}) {
        if (const std::optional<int> port = enabledLoopbackPort(*proxy))
            ports.insert(*port);
    }
    static const QString urlField = QStringLiteral("URL: ");
    const QString urlLine = readBack.autoProxy.value(0);
    if (!readBack.autoEnabled() || !urlLine.startsWith(urlField))
        return ports;
    const QUrl pacUrl(urlLine.mid(urlField.size()), QUrl::StrictMode);
    if (pacUrl.isValid() && pacUrl.host() == u"127.0.0.1" && pacUrl.port() > 0)
        ports.insert(pacUrl.port());
    return ports;
}

bool systemProxyUsesLoopbackPorts(const SystemProxyReadBack &readBack, const QSet<int> &ports)
{
    return systemProxyLoopbackPorts(readBack).intersects(ports);
}

} // namespace ravo::proxy
