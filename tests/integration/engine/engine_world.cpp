#include "engine_world.h"

#include "proxy/tool_output.h"

#include <QFile>
#include <QTcpSocket>

namespace ravo::proxy::test {

namespace {

// Base64 in the URL alphabet and without '=' padding, so a value cannot contain the ':' , '&' or
// '/' that separate the profile's parts; "pw" becomes "cHc".
QByteArray urlSafe(const QByteArray &bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

void writeScript(const QString &path, const QByteArray &body)
{
    // Opening an existing path would write through a link or into the old file; removing it first
    // makes the script a file of its own.
    QFile::remove(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write("#!/bin/bash\n" + body + "\n");
    // Closed before anyone runs it, since Linux refuses to execute a file that is still open for
    // writing.
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString standins()
{
    return sourceDir() + QStringLiteral("/tools/macos-standins");
}

} // namespace

QString ssrProfile(const ProfileFields &f)
{
    const QByteArray main = f.server.toUtf8() + ':' + f.port.toUtf8() + ':' + f.protocol.toUtf8() + ':'
                            + f.method.toUtf8() + ':' + f.obfs.toUtf8() + ':' + urlSafe(f.password);
    QByteArray query = "obfsparam=" + urlSafe(f.obfsparam) + "&protoparam=" + urlSafe(f.protoparam);
    if (f.duration)
        query += "&duration=" + QByteArray::number(*f.duration);
    return QStringLiteral("ssr://") + QString::fromLatin1(urlSafe(main + "/?" + query));
}

// m_root is declared before m_standins, so the folder exists when its path is passed on and is
// removed after the members that use it.
EngineWorld::EngineWorld() : m_standins(m_root.path())
{
    resources = m_standins.folder();
    resourcePathAnswer = resources;
    // The helper goes where the host's installation puts it, here inside the test's folder.
    helperPath = m_root.filePath("data/Ravo/proxy_conf_helper");
    if (const auto error = m_standins.installHelper(m_root.filePath("data")))
        qFatal("install_helper.sh did not install the helper: %s", qPrintable(*error));
    tools = Tools::defaultPaths();
    tools.helper = helperPath;
}

EngineWorld::~EngineWorld() = default;

bool EngineWorld::startChain()
{
    m_originPort = m_origin.start();
    m_ssPort = freePort();
    // The method matches the default in ProfileFields, which is why chainProfile fills in no more
    // than port and password.
    return haveProgram("ss-server")
           && wait(m_ssServer.startListening(programPath("ss-server"),
                                             {"-s", "127.0.0.1", "-p", QString::number(m_ssPort), "-k",
                                              QString::fromUtf8(m_password), "-m", "aes-256-gcm"},
                                             m_ssPort));
}

ProfileFields EngineWorld::chainProfile() const
{
    ProfileFields fields;
    fields.port = QString::number(m_ssPort);
    fields.password = m_password;
    return fields;
}

std::unique_ptr<HttpProxy> EngineWorld::makeEngine(HttpProxyOptions options)
{
    ProxyHooks hooks;
    hooks.resourcePath = [this]() -> QCoro::Task<std::optional<QString>> {
        // A copy: QCoro's co_return moves from an lvalue.
        std::optional<QString> answer = resourcePathAnswer;
        co_return answer;
    };
    hooks.showMessage = [this](const QString &text) { messages << text; };
    hooks.showHelperMissing = [this] { ++helperMissingDialogs; };
    hooks.configuredSocksPort = [this] { return configuredSocksPort; };
    hooks.healthUrl = [this] { return healthUrl; };
    hooks.tunnelRestored = [this] { ++tunnelRestored; };
    if (options.pacTemplatePath.isEmpty())
        options.pacTemplatePath = sourceDir() + "/assets/acls/gfwlist.pac";
    if (options.rulesDir.isEmpty())
        options.rulesDir = m_root.filePath("rules");
    if (options.recordPath.isEmpty())
        options.recordPath = recordPath();
    return std::make_unique<HttpProxy>([this](ProxyState state) { states << state; }, hooks, tools, options);
}

void EngineWorld::useClient(const QByteArray &script)
{
    writeScript(resources + "/rv-ss-local", script);
}

void EngineWorld::useListeningClient(const QString &python)
{
    // exec keeps the process the engine started, whose socket proves the client its own.
    useClient(QStringLiteral("exec python3 - \"$@\" <<'PY'\n"
                             "import os, socket, sys, time\n"
                             "sock = socket.socket()\n"
                             "sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)\n"
                             "sock.bind(('127.0.0.1', int(sys.argv[-1])))\n"
                             "sock.listen()\n"
                             "%1\n"
                             "PY\n")
                  .arg(python)
                  .toUtf8());
}

void EngineWorld::useHelper(const QByteArray &script)
{
    writeScript(helperPath, script);
}

void EngineWorld::restoreHelper()
{
    // QFile::copy does not overwrite, so a script left by useHelper has to go first.
    QFile::remove(helperPath);
    QFile::copy(standins() + "/proxy_conf_helper", helperPath);
}

QString EngineWorld::runTool(const QString &name, const QStringList &arguments) const
{
    return output(resources + '/' + name, arguments);
}

QString EngineWorld::primaryService() const
{
    const QString device = routeInterface(runTool("route", {"get", "1.1.1.1"}));
    return serviceForDevice(runTool("networksetup", {"-listnetworkserviceorder"}), device);
}

ProxyReadout EngineWorld::readout() const
{
    const QString service = primaryService();
    auto read = [&](const char *query) { return runTool("networksetup", {query, service}).trimmed(); };
    return {read("-getsocksfirewallproxy"), read("-getwebproxy"), read("-getsecurewebproxy"),
            read("-getautoproxyurl")};
}

QString output(const QString &program, const QStringList &arguments)
{
    const ProcessResult result = wait(run(program, arguments));
    // An empty result can mean a failure or a program that printed nothing.
    return result.exitCode == 0 ? QString::fromUtf8(result.out) : QString();
}

bool listening(quint16 port)
{
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, port);
    const bool connected = probe.waitForConnected(1000);
    probe.abort();
    return connected;
}

QByteArray fetchThrough(int proxyPort, const QString &url)
{
    const ProcessResult curl = wait(run(
        "curl", {"-sS", "--max-time", "10", "-x", QStringLiteral("http://127.0.0.1:%1").arg(proxyPort), url}));
    // Without -f curl also exits 0 on an HTTP error status, so an error page's body is returned
    // like any other.
    return curl.exitCode == 0 ? curl.out : QByteArray();
}

} // namespace ravo::proxy::test
