// Runs the app's proxy listener and PAC server without the rest of the app:
//
//   ravo-proxy-listener --socks-port 1080 [--http-port 12343] [--pac-port 12344]
//                       [--rules-dir DIR] [--pac-template FILE] [--copy]
//                       [--header-timeout-ms N] [--upstream-timeout-ms N] [--verbose]
//
// Port 0 picks a free port. Once listening it prints one line,
//   listening http=<port> pac=<url> upstream=127.0.0.1:<socks port>
// and then runs until SIGINT or SIGTERM. --verbose shows the per-connection debug lines; --copy
// relays tunnels through a buffer even where the kernel could move the bytes itself; the two
// timeouts replace the listener's defaults (see ProxyTimeouts).
#include "proxy/log.h"
#include "proxy/server/pac_server.h"
#include "proxy/server/proxy_server.h"
#include "util/spawn.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

using namespace ravo::proxy;

namespace {

int signalPipe[2];

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

// Each tunnel holds two descriptors; the default soft limit of 1024 would cap it near 500.
void raiseDescriptorLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

quint16 portOption(const QCommandLineParser &parser, const QString &name, bool &ok)
{
    bool valid = false;
    const uint port = parser.value(name).toUInt(&valid);
    if (!valid || port > 65535) {
        std::fprintf(stderr, "--%s: not a port: %s\n", qPrintable(name), qPrintable(parser.value(name)));
        ok = false;
    }
    return quint16(port);
}

// A timeout in milliseconds, or the default when the option is not given.
std::chrono::milliseconds timeoutOption(const QCommandLineParser &parser, const QString &name,
                                        std::chrono::milliseconds fallback, bool &ok)
{
    if (!parser.isSet(name))
        return fallback;
    bool valid = false;
    const qint64 ms = parser.value(name).toLongLong(&valid);
    if (!valid || ms <= 0) {
        std::fprintf(stderr, "--%s: not a number of milliseconds: %s\n", qPrintable(name), qPrintable(parser.value(name)));
        ok = false;
    }
    return std::chrono::milliseconds(ms);
}

QCoro::Task<> run(quint16 httpPort, quint16 pacPort, quint16 socksPort, QString rulesDir, QString pacTemplate,
                  bool copy, ProxyTimeouts timeouts, ProxyServer *&proxyOut, PacServer *&pacOut)
{
    auto *proxy = new ProxyServer(httpPort, socksPort);
    if (copy)
        proxy->setZeroCopy(false);
    proxy->setTimeouts(timeouts);
    auto *pac = new PacServer(pacPort, socksPort, std::move(rulesDir), std::move(pacTemplate));
    proxyOut = proxy;
    pacOut = pac;
    try {
        co_await proxy->start();
        co_await pac->start();
    } catch (const SocketError &e) {
        std::fprintf(stderr, "cannot listen: %s\n", e.what());
        QCoreApplication::exit(1);
        co_return;
    }
    std::printf("listening http=%u pac=%s upstream=127.0.0.1:%u\n", proxy->port(), qPrintable(pac->pacUrl()), socksPort);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    // Qt's own event dispatcher rather than GLib's: GLib signals its wake-up descriptor every time
    // a watched socket is switched on or off, which a proxy does several times per connection.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ravo-proxy-listener"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The RavoVPN proxy listener and PAC server, on their own."));
    parser.addHelpOption();
    parser.addOptions({
        {"socks-port", "Port of the upstream SOCKS5 server on 127.0.0.1.", "port"},
        {"http-port", "Port of the proxy listener (0: any free port).", "port", "12343"},
        {"pac-port", "Port of the PAC server (0: any free port).", "port", "12344"},
        {"rules-dir", "Directory holding user_gfw_0.txt and user_gfw_1.txt.", "dir", QDir::currentPath()},
        {"pac-template", "The PAC template file.", "file"},
        {"copy", "Relay tunnels through a buffer instead of kernel pipes."},
        {"header-timeout-ms", "Close a client that has not sent its request header by then.", "ms"},
        {"upstream-timeout-ms", "Answer 504 when the upstream has not answered by then.", "ms"},
        {"verbose", "Show the per-connection debug lines."},
    });
    parser.process(app);
    if (!parser.isSet("socks-port")) {
        std::fprintf(stderr, "--socks-port is required\n");
        return 2;
    }
    bool ok = true;
    const quint16 socksPort = portOption(parser, "socks-port", ok);
    const quint16 httpPort = portOption(parser, "http-port", ok);
    const quint16 pacPort = portOption(parser, "pac-port", ok);
    const ProxyTimeouts defaults;
    const ProxyTimeouts timeouts{timeoutOption(parser, "header-timeout-ms", defaults.requestHeader, ok),
                                 timeoutOption(parser, "upstream-timeout-ms", defaults.upstreamAnswer, ok)};
    if (!ok)
        return 2;
    const QString pacTemplate = parser.isSet("pac-template") ? parser.value("pac-template")
                                                             : QStringLiteral(RAVO_PAC_TEMPLATE);
    if (!parser.isSet("verbose"))
        QLoggingCategory::setFilterRules(QStringLiteral("ravo.proxy.debug=false"));

    raiseDescriptorLimit();
    if (::pipe(signalPipe) != 0)
        return 1;
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    QSocketNotifier signalNotifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });

    ProxyServer *proxy = nullptr;
    PacServer *pac = nullptr;
    ravo::spawn(run(httpPort, pacPort, socksPort, parser.value("rules-dir"), pacTemplate, parser.isSet("copy"), timeouts, proxy, pac),
                QStringLiteral("proxy listener"));
    const int status = app.exec();
    delete pac;
    delete proxy;
    return status;
}
