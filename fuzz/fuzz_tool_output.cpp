// Outputs of lsof, route and networksetup (whatever a stand-in or a future macOS prints):
// each reader answers or finds nothing. The first line names the device to look up; the
// rest, cut at blank lines, is read as each tool's output and as the four proxy settings.
#include "proxy/tool_output.h"

#include <cstdlib>

using namespace ravo::proxy;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList lines = outputLines(text);
    const QString device = lines.value(0);
    for (int port : listedPorts(text)) {
        if (port < 0 || port > 99999)
            std::abort();
    }
    routeInterface(text);
    serviceForDevice(text, device);
    serviceForDevice(text, routeInterface(text));

    const QStringList parts = text.split(QStringLiteral("\n\n"));
    const SystemProxyReadBack readBack{outputLines(parts.value(0)), outputLines(parts.value(1)),
                                       outputLines(parts.value(2)), outputLines(parts.value(3))};
    readBack.readable();
    const QSet<int> ports = systemProxyLoopbackPorts(readBack);
    systemProxyUsesLoopbackPorts(readBack, ports);
    for (bool smart : {false, true}) {
        ExpectedSystemProxy expected;
        expected.proxyServerRunning = true;
        expected.httpPort = 12343;
        expected.socksPort = 12345;
        if (smart)
            expected.pacUrl = QStringLiteral("http://127.0.0.1:12344/gfwlist.pac");
        systemProxyMatches(readBack, expected);
    }
    return 0;
}
