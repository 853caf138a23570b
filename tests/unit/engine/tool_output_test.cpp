// The readers of lsof, route and networksetup output, on outputs recorded in macOS's layouts,
// and on output that is empty, truncated or laid out otherwise.
#include "proxy/tool_output.h"

#include <gtest/gtest.h>

using namespace ravo::proxy;

namespace {

// The interface line sits among other "name: value" lines and is followed by a table without
// colons, so the reader has to pick it by its name.
const QString kRouteGet = QStringLiteral(R"(   route to: one.one.one.one
destination: default
       mask: default
    gateway: 192.168.1.1
  interface: en0
      flags: <UP,GATEWAY,DONE,STATIC,PRCLONING>
 recvpipe  sendpipe  ssthresh  rtt,msec    rttvar  hopcount      mtu     expire
       0         0         0         0         0         0      1500         0
)");

// A Mac with a USB Ethernet adapter (en10) listed before its second Ethernet port (en1).
const QString kServiceOrder = QStringLiteral(R"(An asterisk (*) denotes that a network service is disabled.
(1) USB 10/100/1000 LAN
(Hardware Port: USB 10/100/1000 LAN, Device: en10)

(2) Wi-Fi
(Hardware Port: Wi-Fi, Device: en0)

(3) Ethernet, upstairs
(Hardware Port: Ethernet, upstairs, Device: en1)

(*) Thunderbolt Bridge
(Hardware Port: Thunderbolt Bridge, Device: bridge0)

(4) Broken
Device: en7)
)");

QStringList proxy(bool enabled, const QString &server, int port)
{
    return outputLines(QStringLiteral("Enabled: %1\nServer: %2\nPort: %3\nAuthenticated Proxy Enabled: 0\n")
                           .arg(enabled ? "Yes" : "No", server)
                           .arg(port));
}

// Here the URL comes before the state, so dropping the last line leaves a URL without word of
// whether it is on.
QStringList autoProxy(bool enabled, const QString &url)
{
    return outputLines(QStringLiteral("URL: %1\nEnabled: %2\n").arg(url, enabled ? "Yes" : "No"));
}

// Its port, 12344, is also among the recorded ports of the leftover test.
const QString kPacUrl = QStringLiteral("http://127.0.0.1:12344/gfwlist.pac");

// The mode with manual proxies: SOCKS at 12345, web and secure web both at 12343, and automatic
// configuration off.
SystemProxyReadBack globalSettings()
{
    return {proxy(true, "127.0.0.1", 12345), proxy(true, "127.0.0.1", 12343), proxy(true, "127.0.0.1", 12343),
            autoProxy(false, "(null)")};
}

// The reverse of globalSettings(): the three manual proxies are off and the PAC URL is on.
SystemProxyReadBack smartSettings()
{
    return {proxy(false, "", 0), proxy(false, "", 0), proxy(false, "", 0), autoProxy(true, kPacUrl)};
}

// No PAC URL means that the manual proxies are expected to be on, at the SOCKS and web ports
// given.
ExpectedSystemProxy expectGlobal()
{
    return {std::nullopt, true, 12345, 12343};
}

// The PAC URL makes this the automatic mode. The ports are the same as in expectGlobal(), so the
// URL alone sets the two apart.
ExpectedSystemProxy expectSmart()
{
    return {kPacUrl, true, 12345, 12343};
}

} // namespace

TEST(ToolOutput, LinesDropTheFinalLineEndAndCarriageReturns)
{
    EXPECT_EQ(outputLines("a\nb\n"), (QStringList{"a", "b"}));
    EXPECT_EQ(outputLines("a\r\nb"), (QStringList{"a", "b"}));
    // Just one final line end is dropped, so an empty line before it is kept.
    EXPECT_EQ(outputLines("a\n\n"), (QStringList{"a", ""}));
    EXPECT_TRUE(outputLines("").isEmpty());
}

TEST(ToolOutput, ListedPortsAreWholeNumbers)
{
    // 123456 has to be left out as a whole, not cut to 12345, and a name that ends in its colon
    // gives no port. The p and f lines hold numbers that are not ports.
    const QString lsof = "p120\nf5\nn*:12343\np121\nf7\nn127.0.0.1:5353\nf8\nn127.0.0.1:123456\nnlocalhost:\n";
    EXPECT_EQ(listedPorts(lsof), (QSet<int>{12343, 5353}));
    EXPECT_TRUE(listedPorts("").isEmpty());
}

TEST(ToolOutput, RouteInterface)
{
    EXPECT_EQ(routeInterface(kRouteGet), "en0");
    // An error message has colons too, but no interface line, and gives an empty name.
    EXPECT_EQ(routeInterface("route: writing to routing socket: not in table\n"), "");
    EXPECT_EQ(routeInterface(""), "");
    EXPECT_EQ(routeInterface("  interface: utun3\r\n"), "utun3");
}

TEST(ToolOutput, ServiceForDevice)
{
    // The name "Ethernet, upstairs" holds the same comma that separates the fields, so cutting at
    // the first comma would lose half of it. The bridge is listed as disabled and is still found.
    // An empty device must not match just because it is contained in any text.
    const struct
    {
        const char *device;
        const char *service;
    } cases[] = {
        {"en0", "Wi-Fi"},
        {"en10", "USB 10/100/1000 LAN"},
        {"en1", "Ethernet, upstairs"}, // en10 comes first and is no match for en1
        {"bridge0", "Thunderbolt Bridge"},
        {"en7", ""},                   // the line lacks the hardware port
        {"en9", ""},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(serviceForDevice(kServiceOrder, c.device), c.service) << c.device;
    EXPECT_EQ(serviceForDevice("", "en0"), "");
    // A missing closing bracket at the end of the output does not hide the device.
    EXPECT_EQ(serviceForDevice("(Hardware Port: Wi-Fi, Device: en0", "en0"), "Wi-Fi");
}

TEST(ToolOutput, ReadBackMatchesOnlyTheExpectedMode)
{
    // Most variants below start from settings that match and spoil one detail, so a wrong result
    // points at the check concerned.
    SystemProxyReadBack webMoved = globalSettings();
    webMoved.web = proxy(true, "127.0.0.1", 9999);
    SystemProxyReadBack secureOff = globalSettings();
    secureOff.secureWeb = proxy(false, "127.0.0.1", 12343);
    SystemProxyReadBack socksElsewhere = globalSettings();
    socksElsewhere.socks = proxy(true, "10.0.0.1", 12345);
    SystemProxyReadBack globalWithAuto = globalSettings();
    globalWithAuto.autoProxy = autoProxy(true, kPacUrl);
    SystemProxyReadBack otherPac = smartSettings();
    otherPac.autoProxy = autoProxy(true, "http://127.0.0.1:9/gfwlist.pac");
    SystemProxyReadBack smartAndManual = smartSettings();
    // The PAC URL is still right here, but smart mode also requires the manual proxies to be off.
    smartAndManual.socks = smartAndManual.web = smartAndManual.secureWeb = proxy(true, "127.0.0.1", 12343);
    SystemProxyReadBack truncated = globalSettings();
    // Drops the authentication line. State, server and port are still there, yet an incomplete
    // answer does not count as a match.
    truncated.web.removeLast();
    SystemProxyReadBack autoTruncated = smartSettings();
    autoTruncated.autoProxy.removeLast();
    SystemProxyReadBack trailingSpace = globalSettings();
    // The line is compared exactly, so even a trailing space makes it no match.
    trailingSpace.socks[0] = "Enabled: Yes ";
    ExpectedSystemProxy noServer = expectGlobal();
    // Without a running proxy server the settings do not match, even though they read as expected.
    noServer.proxyServerRunning = false;

    const struct
    {
        const char *name;
        SystemProxyReadBack readBack;
        ExpectedSystemProxy expected;
        bool matches;
    } cases[] = {
        {"global as set", globalSettings(), expectGlobal(), true},
        {"smart as set", smartSettings(), expectSmart(), true},
        {"global read in smart", globalSettings(), expectSmart(), false},
        {"smart read in global", smartSettings(), expectGlobal(), false},
        {"web port moved", webMoved, expectGlobal(), false},
        {"secure web off", secureOff, expectGlobal(), false},
        {"socks elsewhere", socksElsewhere, expectGlobal(), false},
        {"global and auto on", globalWithAuto, expectGlobal(), false},
        {"another PAC URL", otherPac, expectSmart(), false},
        {"smart and all manual", smartAndManual, expectSmart(), false},
        {"three proxy lines", truncated, expectGlobal(), false},
        {"one auto line", autoTruncated, expectSmart(), false},
        {"Enabled with a trailing space", trailingSpace, expectGlobal(), false},
        {"no proxy server", globalSettings(), noServer, false},
        {"nothing read", SystemProxyReadBack{}, expectGlobal(), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(systemProxyMatches(c.readBack, c.expected), c.matches) << c.name;
}

TEST(ToolOutput, LeftoverSettingsAreThoseAtTheRecordedLoopbackPorts)
{
    const QSet<int> recorded{12343, 12344, 12345};
    // One proxy left on at a recorded port is enough, as after a clean-up that stopped halfway.
    SystemProxyReadBack socksOnly{proxy(true, "127.0.0.1", 12345), proxy(false, "", 0), proxy(false, "", 0),
                                  autoProxy(false, "(null)")};
    SystemProxyReadBack usersOwn = globalSettings();
    // All three are replaced, because a single one left at 12345 or 12343 would still count as a
    // leftover.
    usersOwn.socks = usersOwn.web = usersOwn.secureWeb = proxy(true, "127.0.0.1", 8080);
    SystemProxyReadBack elsewhere = globalSettings();
    // The port is a recorded one, but the host is not the loopback address; both have to fit.
    elsewhere.socks = elsewhere.web = elsewhere.secureWeb = proxy(true, "10.0.0.1", 12343);
    SystemProxyReadBack switchedOff = globalSettings();
    // The system keeps server and port of a proxy that is switched off, so the state has to be
    // checked as well.
    switchedOff.socks = switchedOff.web = switchedOff.secureWeb = proxy(false, "127.0.0.1", 12343);
    SystemProxyReadBack otherPac = smartSettings();
    otherPac.autoProxy = autoProxy(true, "http://127.0.0.1:9/gfwlist.pac");
    SystemProxyReadBack remotePac = smartSettings();
    // Port 12344 is recorded, so here the host alone makes the difference.
    remotePac.autoProxy = autoProxy(true, "http://proxy.example:12344/gfwlist.pac");
    SystemProxyReadBack pacOff = smartSettings();
    pacOff.autoProxy = autoProxy(false, kPacUrl);
    SystemProxyReadBack garbledPort = globalSettings();
    // A lenient parse would read 12343 from "12343x" and wrongly find a recorded port.
    garbledPort.socks = garbledPort.web = garbledPort.secureWeb =
        outputLines("Enabled: Yes\nServer: 127.0.0.1\nPort: 12343x\nAuthenticated Proxy Enabled: 0\n");
    SystemProxyReadBack garbledUrl = smartSettings();
    // The space and letter after 12344 make the port part invalid, so no port may be taken from
    // this URL.
    garbledUrl.autoProxy = autoProxy(true, "http://127.0.0.1:12344 x/");

    const struct
    {
        const char *name;
        SystemProxyReadBack readBack;
        bool leftover;
    } cases[] = {
        {"global at the recorded ports", globalSettings(), true},
        {"smart at the recorded PAC port", smartSettings(), true},
        {"only the SOCKS proxy still on", socksOnly, true},
        {"the user's own local proxy", usersOwn, false},
        {"another host at a recorded port", elsewhere, false},
        {"switched off, values kept", switchedOff, false},
        {"another PAC port", otherPac, false},
        {"a PAC file on another host", remotePac, false},
        {"automatic configuration off", pacOff, false},
        {"port with trailing text", garbledPort, false},
        {"unparsable PAC URL", garbledUrl, false},
        {"nothing read", SystemProxyReadBack{}, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(systemProxyUsesLoopbackPorts(c.readBack, recorded), c.leftover) << c.name;
}
