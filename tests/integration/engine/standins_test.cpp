// The Linux stand-ins for macOS's networksetup, route and proxy helper, the install script and
// the rv-ss-local wrapper, run as the engine runs them.
#include "engine_world.h"

#include "proxy/tool_output.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace ravo::proxy;
using namespace ravo::proxy::test;

namespace {

// Gives each test a world of its own and the name of the primary network service, which the
// networksetup queries need as their argument.
class StandinsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        service = world.primaryService();
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs its queries
        // with an empty service name.
        ASSERT_FALSE(service.isEmpty()) << "the route stand-in finds no interface for 1.1.1.1";
    }

    ProcessResult helper(const QStringList &arguments)
    {
        return wait(run(world.helperPath, arguments));
    }

    EngineWorld world;
    QString service;
};

// Expected networksetup output for one proxy setting. The two texts are filled in together, then
// the port takes the remaining %3; a setting nobody made reads as "No", an empty server and port
// 0.
QString proxyLines(const char *enabled, const char *server, int port)
{
    return QStringLiteral("Enabled: %1\nServer: %2\nPort: %3\nAuthenticated Proxy Enabled: 0\n").arg(enabled, server).arg(port);
}

} // namespace

TEST_F(StandinsTest, TheHelperSetsEachModeInMacOSLayouts)
{
    const QString get[] = {"-getsocksfirewallproxy", "-getwebproxy", "-getsecurewebproxy", "-getautoproxyurl"};
    // Returns the four settings in the order of the queries above, so the expected lists below
    // read socks, web, secure web, auto.
    auto readAll = [&] {
        QStringList all;
        for (const QString &query : get)
            all << world.runTool("networksetup", {query, service});
        return all;
    };
    EXPECT_EQ(readAll(), (QStringList{proxyLines("No", "", 0), proxyLines("No", "", 0), proxyLines("No", "", 0),
                                      "URL: (null)\nEnabled: No\n"}))
        << "a machine nobody configured";

    // The two ports go to different settings: -p 12345 becomes the SOCKS port, while -r 12343
    // serves both the web and the secure web proxy.
    ASSERT_EQ(helper({"-m", "global", "-p", "12345", "-r", "12343"}).exitCode, 0);
    EXPECT_EQ(readAll(), (QStringList{proxyLines("Yes", "127.0.0.1", 12345), proxyLines("Yes", "127.0.0.1", 12343),
                                      proxyLines("Yes", "127.0.0.1", 12343), "URL: (null)\nEnabled: No\n"}));

    // Switching to auto turns the three manual proxies off but keeps their servers and ports, so
    // 12345 and 12343 still show beside "Enabled: No".
    ASSERT_EQ(helper({"-m", "auto", "-u", "http://127.0.0.1:12344/gfwlist.pac"}).exitCode, 0);
    EXPECT_EQ(readAll(), (QStringList{proxyLines("No", "127.0.0.1", 12345), proxyLines("No", "127.0.0.1", 12343),
                                      proxyLines("No", "127.0.0.1", 12343),
                                      "URL: http://127.0.0.1:12344/gfwlist.pac\nEnabled: Yes\n"}));

    ASSERT_EQ(helper({"-m", "off"}).exitCode, 0);
    // Servers, ports and the URL may stay behind after "off"; what counts is that none of the four
    // settings is enabled.
    for (const QString &setting : readAll())
        EXPECT_TRUE(setting.contains("Enabled: No\n")) << setting.toStdString();
}

TEST_F(StandinsTest, TheHelperRefusesWhatIsNotOneOfItsCommands)
{
    // Starts from a working configuration, so a refused command that still changed the web proxy
    // would show as a difference from the readout taken next.
    ASSERT_EQ(helper({"-m", "global", "-p", "12345", "-r", "12343"}).exitCode, 0);
    const QString before = world.runTool("networksetup", {"-getwebproxy", service});
    // Each entry breaks the command in one way: no mode, an unknown one, a missing or malformed
    // URL, a missing port, trailing words. Ports 0 and 65536 lie just outside 1 to 65535. The URL
    // with a line break would smuggle an extra "Enabled" line into line-based text, and $(id)
    // would run if a shell expanded it.
    const QStringList refused[] = {
        {},
        {"-m", "bogus"},
        {"-m", "auto"},
        {"-m", "auto", "-u", "not a url"},
        {"-m", "auto", "-u", "http://x/\nEnabled: Yes"},
        {"-m", "global", "-p", "12345"},
        {"-m", "global", "-p", "0", "-r", "12343"},
        {"-m", "global", "-p", "65536", "-r", "12343"},
        {"-m", "global", "-p", "$(id)", "-r", "12343"},
        {"-m", "off", "extra"},
        {"-x"},
    };
    for (const QStringList &arguments : refused) {
        const ProcessResult result = helper(arguments);
        EXPECT_EQ(result.exitCode, 1) << arguments.join(' ').toStdString();
        // The caller learns the reason from standard error, so a bare exit code 1 is not enough.
        EXPECT_FALSE(result.err.isEmpty()) << arguments.join(' ').toStdString();
    }
    EXPECT_EQ(world.runTool("networksetup", {"-getwebproxy", service}), before);
}

TEST_F(StandinsTest, NetworksetupAndRouteNameThePrimaryService)
{
    const QString route = world.runTool("route", {"get", "1.1.1.1"});
    const QString device = routeInterface(route);
    EXPECT_TRUE(QFile::exists("/sys/class/net/" + device)) << route.toStdString();
    const QString order = world.runTool("networksetup", {"-listnetworkserviceorder"});
    EXPECT_TRUE(order.startsWith("An asterisk (*) denotes that a network service is disabled.\n(1) "));
    // The same two parsers that primaryService uses must lead from the route's device to the
    // service name stored by SetUp.
    EXPECT_EQ(serviceForDevice(order, device), service);
    EXPECT_FALSE(order.contains("Device: lo)"));

    // An unknown service, a missing service, port 0 and an unknown option must fail. They are
    // started with run, because runTool would reduce the exit code to an empty text.
    for (const QStringList &arguments : {QStringList{"-getwebproxy", "No Such Service"}, QStringList{"-getwebproxy"},
                                         QStringList{"-setwebproxy", service, "127.0.0.1", "0"}, QStringList{"-bogus"}})
        EXPECT_NE(wait(run(world.resources + "/networksetup", arguments)).exitCode, 0) << arguments.join(' ').toStdString();
    // Neither a missing address nor an option in its place counts as a destination.
    EXPECT_NE(wait(run(world.resources + "/route", {"get"})).exitCode, 0);
    EXPECT_NE(wait(run(world.resources + "/route", {"get", "-n"})).exitCode, 0);
}

TEST_F(StandinsTest, AGarbledStateFileReadsAsProxiesOff)
{
    QFile state(qEnvironmentVariable("RAVO_PROXY_STATE"));
    ASSERT_TRUE(state.open(QIODevice::WriteOnly));
    // Every line is bad in its own way: a value other than a plain yes, a command in place of a
    // port, a key without a value, control bytes, a port above 65535, and a key that would create
    // a file if a shell evaluated it.
    state.write("web_enabled=yes please\nweb_port=$(id)\nweb_server\n\x01\x02\nsocks_port=99999\n$(touch pwned)=1\n");
    state.close();
    EXPECT_EQ(world.runTool("networksetup", {"-getwebproxy", service}), proxyLines("No", "", 0));
    EXPECT_EQ(world.runTool("networksetup", {"-getsocksfirewallproxy", service}), proxyLines("No", "", 0));
    EXPECT_FALSE(QFile::exists("pwned"));
    // A garbled state must not block later changes: the next helper call succeeds, and its -r port
    // 2 is read back as the web port.
    EXPECT_EQ(helper({"-m", "global", "-p", "1", "-r", "2"}).exitCode, 0);
    EXPECT_EQ(world.runTool("networksetup", {"-getwebproxy", service}), proxyLines("Yes", "127.0.0.1", 2));
}

// Where GNOME's proxy settings work (here on a private session bus), the helper applies every
// mode there too, and networksetup reads what another program changed there.
TEST_F(StandinsTest, TheDesktopsProxySettingsFollowAndAreReadBack)
{
    ASSERT_TRUE(haveProgram("dbus-run-session") && haveProgram("gsettings"))
        << "dbus-run-session and gsettings (scripts/packages.txt) are needed";
    // The script mixes helper calls with direct gsettings changes to prove both directions: 12345
    // set by the helper shows up in gsettings, and 9999 set in gsettings replaces 12343 in
    // networksetup's answer. The paths filled in as %1 and %2 must not contain spaces, since the
    // script uses them unquoted.
    const QString script = QStringLiteral(R"(
helper=%1; ns=%2; svc=%3
$helper -m global -p 12345 -r 12343 || echo helper failed
gsettings get org.gnome.system.proxy mode
gsettings get org.gnome.system.proxy.socks port
gsettings set org.gnome.system.proxy.http port 9999
$ns -getwebproxy "$svc"
$helper -m auto -u http://127.0.0.1:12344/gfwlist.pac
gsettings get org.gnome.system.proxy autoconfig-url
$ns -getautoproxyurl "$svc"
gsettings set org.gnome.system.proxy mode none
$ns -getautoproxyurl "$svc"
)")
                               .arg(world.helperPath, world.resources + "/networksetup", service);
    QProcess session;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Home, configuration and runtime folders all point into the test's own folder, so settings
    // stored under them stay apart from those of the user running the test.
    env.insert("HOME", world.file("home"));
    env.insert("XDG_CONFIG_HOME", world.file("home/.config"));
    env.insert("XDG_RUNTIME_DIR", world.file("home"));
    env.insert("RAVO_STANDIN_DESKTOP", "on");
    session.setProcessEnvironment(env);
    QDir().mkpath(world.file("home"));
    // dbus-run-session starts a private bus, runs bash on it and ends the bus when bash exits; the
    // script travels as a single argument, so its line breaks survive.
    session.start("dbus-run-session", {"--", "bash", "-c", script});
    ASSERT_TRUE(session.waitForFinished(60'000));
    // gsettings prints texts in quotes and numbers bare. The last readout shows that mode "none"
    // disables the automatic proxy while its URL stays stored.
    EXPECT_EQ(QString::fromUtf8(session.readAllStandardOutput()),
              "'manual'\n12345\n" + proxyLines("Yes", "127.0.0.1", 9999)
                  + "'http://127.0.0.1:12344/gfwlist.pac'\nURL: http://127.0.0.1:12344/gfwlist.pac\nEnabled: Yes\n"
                  + "URL: http://127.0.0.1:12344/gfwlist.pac\nEnabled: No\n");
}

TEST_F(StandinsTest, InstallHelperPutsTheHelperWhereTheEngineLooks)
{
    // Set for the whole process, so that defaultPaths below and the install script started after
    // it both resolve the data folder from the same value. It is unset once both have run, to keep
    // it from later tests.
    qputenv("XDG_DATA_HOME", world.file("elsewhere").toUtf8());
    const QString expected = Tools::defaultPaths().helper;
    const ProcessResult install = wait(run("bash", {world.resources + "/install_helper.sh"}));
    qunsetenv("XDG_DATA_HOME");
    EXPECT_EQ(install.exitCode, 0) << install.err.toStdString();
    EXPECT_EQ(expected, world.file("elsewhere/Ravo/proxy_conf_helper"));
    ASSERT_TRUE(QFileInfo(expected).isExecutable());
    // The fresh copy is run from its new place, and the world's networksetup sees its port 8, so
    // both work on the same state.
    EXPECT_EQ(wait(run(expected, {"-m", "global", "-p", "7", "-r", "8"})).exitCode, 0);
    EXPECT_EQ(world.runTool("networksetup", {"-getwebproxy", service}), proxyLines("Yes", "127.0.0.1", 8));
}

TEST_F(StandinsTest, RvSsLocalRefusesWhatSsLocalCannotSpeak)
{
    const QString client = world.resources + "/rv-ss-local";
    // Valid options up to the method; the first four cases append one offending part to them, and
    // the last leaves out -p to provoke the missing port message.
    const QStringList base{"-s", "127.0.0.1", "-p", "1", "-k", "pw", "-m", "aes-256-gcm"};
    const struct
    {
        QStringList arguments;
        const char *message;
    } cases[] = {
        {base + QStringList{"-O", "auth_sha1_v4", "-G", "", "-o", "plain", "-g", "", "-b", "127.0.0.1", "-l", "1"},
         "protocol 'auth_sha1_v4' is not supported"},
        {base + QStringList{"-O", "origin", "-G", "", "-o", "tls1.2_ticket_auth", "-g", "", "-b", "127.0.0.1", "-l", "1"},
         "obfs 'tls1.2_ticket_auth' is not supported"},
        {base + QStringList{"-b", "127.0.0.1", "-l"}, "option -l needs a value"},
        {base + QStringList{"-x", "y", "-l", "1"}, "unknown option -x"},
        {QStringList{"-s", "127.0.0.1", "-l", "1"}, "missing port"},
    };
    for (const auto &c : cases) {
        const ProcessResult result = wait(run(client, c.arguments));
        // Exit code 2 together with the message on standard error marks a refusal by the wrapper
        // for the stated reason.
        EXPECT_EQ(result.exitCode, 2) << c.message;
        EXPECT_TRUE(result.err.contains(c.message)) << result.err.toStdString();
    }
}
