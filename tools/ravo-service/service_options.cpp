/*
 * Turns the command line into a ServiceOptions value, or into a message for the user. Parsing goes
 * in stages: syntax, help, stray arguments, then the values, and the first stage that fails sets
 * the problem text and returns nothing. Some values are normalised on the way, so that later code
 * can test for an empty string instead of knowing the option's spelling.
 */
#include "service_options.h"

#include <QCommandLineParser>
#include <QDir>
#include <QStandardPaths>

namespace ravo::service {
namespace {

// The range check has to come before the narrowing cast: 65535 is accepted, but 65536 would wrap
// to 0 and silently mean "any free port". Text that is empty, negative or not a number fails in
// toUInt().
std::optional<quint16> portValue(const QString &text)
{
    bool ok = false;
    const uint port = text.toUInt(&ok);
    if (!ok || port > 65535)
        return std::nullopt;
    return quint16(port);
}

} // namespace

std::optional<ServiceOptions> ServiceOptions::parse(const QStringList &arguments, QString *problem)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("RavoVPN service emulator: the service API over HTTPS and HTTP/2 on loopback."));
    parser.addHelpOption();
    const QCommandLineOption port("port", "HTTPS port on 127.0.0.1 (0 = any free port).", "port", "0");
    const QCommandLineOption adminPort("admin-port", "Plain HTTP admin/payment port on 127.0.0.1 (0 = any free port).", "port", "0");
    const QCommandLineOption stateDir("state-dir", "Folder for the certificate and the saved state.", "dir");
    const QCommandLineOption certificate("cert", "PEM certificate to serve instead of the generated one (needs --key).", "file");
    const QCommandLineOption key("key", "PEM private key of --cert.", "file");
    const QCommandLineOption serverName("server-name", "TLS server name of the secure URL and the certificate.", "name", "api.ravo.test");
    const QCommandLineOption persist("persist", "Keep accounts in <state-dir>/state.json across restarts.");
    const QCommandLineOption apis("apis", "Base URLs system.config announces, space separated (default: this base URL).", "urls");
    const QCommandLineOption ssServer("ss-server", "shadowsocks-libev server program for the nodes ('none' disables).", "program", "ss-server");
    const QCommandLineOption dnsTable("dns-table", "JSON table of DNS-over-HTTPS answers to add.", "file");
    const QCommandLineOption quiet("quiet", "No per-request log lines.");
    parser.addOptions({port, adminPort, stateDir, certificate, key, serverName, persist, apis, ssServer, dnsTable, quiet});
    // parse() reports errors to the caller, where process() would print them and exit. It does not
    // act on --help either, so that is handled below.
    if (!parser.parse(arguments)) {
        *problem = parser.errorText();
        return std::nullopt;
    }
    // Help takes the same way out as an error: no options, and the text in problem.
    if (parser.isSet("help")) {
        *problem = parser.helpText();
        return std::nullopt;
    }
    if (!parser.positionalArguments().isEmpty()) {
        *problem = QStringLiteral("unexpected argument: %1").arg(parser.positionalArguments().first());
        return std::nullopt;
    }

    ServiceOptions options;
    const auto httpsPort = portValue(parser.value(port));
    const auto plainPort = portValue(parser.value(adminPort));
    if (!httpsPort || !plainPort) {
        *problem = QStringLiteral("ports are numbers from 0 to 65535");
        return std::nullopt;
    }
    options.port = *httpsPort;
    options.adminPort = *plainPort;
    options.stateDir = parser.isSet(stateDir)
        ? parser.value(stateDir)
        : QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath("ravo-service");
    options.certificateFile = parser.value(certificate);
    options.keyFile = parser.value(key);
    // True when exactly one of the two is given. Both empty is fine and means the generated
    // certificate.
    if (options.certificateFile.isEmpty() != options.keyFile.isEmpty()) {
        *problem = QStringLiteral("--cert and --key go together");
        return std::nullopt;
    }
    // Normalised before the checks, so " API.Ravo.Test " becomes "api.ravo.test". The name becomes
    // the host part of the secure URL, where a slash would start the path too early.
    options.serverName = parser.value(serverName).trimmed().toLower();
    if (options.serverName.isEmpty() || options.serverName.contains('/') || options.serverName.contains(' ')) {
        *problem = QStringLiteral("--server-name must be a host name");
        return std::nullopt;
    }
    options.persist = parser.isSet(persist);
    // Runs of white space shrink to one space, and a blank value becomes empty, which makes the
    // service announce its own base URL.
    options.apis = parser.value(apis).simplified();
    // An empty program name stands for "none" from here on.
    options.ssServer = parser.value(ssServer) == QLatin1String("none") ? QString() : parser.value(ssServer);
    options.dnsTable = parser.value(dnsTable);
    options.quiet = parser.isSet(quiet);
    return options;
}

} // namespace ravo::service
