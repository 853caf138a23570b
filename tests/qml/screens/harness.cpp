/*
 * Runs the app inside the test process against a service emulator and turns calls from the QML
 * tests into direct calls on the app's services. start() installs the log record, starts the
 * emulator, points caches and data at a temporary folder, registers the test facilities and then
 * starts the app; methods that look up a service in the registry need that to have happened.
 * Asynchronous work is either waited for with test::wait or handed to spawn. The log record lives
 * in globals because a Qt message handler is a plain function with no object behind it.
 */
#include "harness.h"

#include "app/entry.h"
#include "controllers/common/load_operation.h"
#include "core/qml_registry.h"
#include "core/navigator.h"
#include "core/registry.h"
#include "http/transport_error.h"
#include "platform/facilities.h"
#include "platform/method_channel.h"
#include "models/jrpc_error.h"
#include "services/node_service.h"
#include "services/session_service.h"
#include "services/user_service.h"
#include "services/vpn_service.h"
#include "models/user_profile.h"
#include "curl_client.h"
#include "http/client.h"
#include "rpc/user.h"
#include "service_process.h"
#include "services/sign_in.h"
#include "superio/ravo_dio.h"
#include "superio/transport.h"
#include "util/app_info.h"
#include "util/messenger.h"
#include "util/spawn.h"

#include "test_app.h"
#include "test_facilities.h"

#include <QCoroTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QJsonObject>
#include <QMutex>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QUuid>

#include "../../support/wait.h"

namespace ravo::testing {

namespace {

// Takes kind by value because a delayed load reads it after the sleep, when the caller's string
// may be gone. A kind without a branch, such as "empty", falls through to the end and completes
// without a value.
QCoro::Task<std::optional<QVariant>> load(QString kind, std::chrono::milliseconds delay = {})
{
    // Without a delay nothing suspends, so the outcome is already settled when the caller receives
    // the task.
    if (delay.count() > 0)
        co_await QCoro::sleepFor(delay);
    if (kind == u"expired")
        throw JrpcError(-401, QStringLiteral("expired"));
    if (kind == u"service")
        throw JrpcError(-500);
    if (kind == u"network")
        throw http::TransportError::connection(QStringLiteral("refused"));
    if (kind == u"value")
        co_return QVariant(QStringLiteral("42"));
    co_return std::nullopt;
}

// Every line the app logs, for the tests that look for secrets in them. QML's type loader
// logs from a thread of its own.
QMutex loggedLock;
// Guarded by loggedLock. It grows for the whole run, since nothing here clears it.
QStringList loggedLines;
// What handled messages before the record (the default), and the test framework's handler
// while a test file has the record on top of it.
QtMessageHandler startHandler = nullptr;
QtMessageHandler testHandler = nullptr;

// Keeps the bare text and passes the line on with its type and context: to testHandler when set,
// else to startHandler, else formatted to stderr.
void recordLine(QtMsgType type, const QMessageLogContext &context, const QString &line)
{
    {
        // The inner block releases the lock before the next handler runs, so a slow handler does
        // not hold up other logging threads.
        const QMutexLocker locked(&loggedLock);
        loggedLines << line;
    }
    if (const QtMessageHandler next = testHandler ? testHandler : startHandler)
        next(type, context, line);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, line)));
}

} // namespace

// Members are destroyed from last to first, so the registry goes while the temporary folder and
// the emulator object still exist.
struct Harness::Private
{
    ServiceProcess service;
    QTemporaryDir root;
    Registry registry;
    ChannelMessenger messenger;
    // Null until start() has registered the facilities; launched() checks for that.
    test::RecordingLauncher *launcher = nullptr;
};

Harness::Harness(QObject *parent) : QObject(parent), d(std::make_unique<Private>()) {}

Harness::~Harness() = default;

bool Harness::start(QQmlEngine &engine)
{
    // Comes first so that lines logged while the emulator and the app start are recorded too.
    startHandler = qInstallMessageHandler(recordLine);
    if (!d->service.start({QStringLiteral("--quiet")})) {
        qCritical("service emulator: %s", qPrintable(d->service.error()));
        return false;
    }
    // Pictures are cached in this run's own folder, so each run fetches them afresh.
    qputenv("XDG_CACHE_HOME", QDir(d->root.path()).filePath(QStringLiteral("cache")).toLocal8Bit());
    // The rule files and other data of the run stay in its own folder.
    qputenv("XDG_DATA_HOME", QDir(d->root.path()).filePath(QStringLiteral("data")).toLocal8Bit());
    Registry &registry = d->registry;
    // The facilities and the service addresses go into the registry before startApp() receives it.
    d->launcher = test::registerTestFacilities(registry, d->root.path(), [this] { emit launchedChanged(); });
    test::useService(registry, d->service.baseUrl(), d->service.secureUrl());
    test::wait(startApp(registry, d->messenger, engine, std::chrono::milliseconds(300)));
    return true;
}

void Harness::prepare(QQmlEngine &engine)
{
    engine.addImportPath(QStringLiteral("qrc:/"));
    // Every test file gets an engine of its own; all of them show the one app.
    attachRegistry(engine, d->registry);
}

void Harness::signOut()
{
    // The user is reset only after the token has been cleared, because the wait returns when that
    // task is done.
    test::wait(d->registry.get<SessionService>().clearToken());
    d->registry.get<UserService>().reset();
}

void Harness::forgetNode()
{
    test::wait(d->registry.get<NodeService>().setCurrent(std::nullopt));
}

// Hands the state straight to the service's own handler for engine states. The number is cast
// without a range check, so callers must keep to valid values.
void Harness::showConnectionState(int state)
{
    d->registry.get<VpnService>().onEngineState(proxy::ProxyState(state));
}

void Harness::setUserField(const QString &key, const QVariant &value)
{
    // Starts from an empty profile and fills one field at most; an unknown key still calls
    // update(), with nothing set.
    models::UserProfile profile;
    if (key == u"username")
        profile.username = value.toString();
    else if (key == u"email")
        profile.email = value.toString();
    else if (key == u"passwordSet")
        profile.passwordSet = value.toBool();
    d->registry.get<UserService>().update(profile);
}

void Harness::replaceAll(const QString &path)
{
    d->registry.get<Navigator>().replaceAll(path);
}

QObject *Harness::openRoute(const QString &path, const QVariantMap &arguments)
{
    Navigator &navigator = d->registry.get<Navigator>();
    // The lambda captures nothing and takes path and arguments by value: they then live in the
    // coroutine, which may still be suspended after this method has returned.
    spawn([](Navigator &navigator, QString path, QVariantMap arguments) -> QCoro::Task<> {
        co_await navigator.open(std::move(path), {}, std::move(arguments));
    }(navigator, path, arguments));
    // The entry that is current once spawn returns; the end of open() is not waited for.
    return navigator.current();
}

bool Harness::isLogged() const
{
    return d->registry.get<SessionService>().isLogged();
}

QObject *Harness::failingLoad(const QString &kind)
{
    // No parent is given: the QML engine takes ownership of a parentless object that an invokable
    // returns.
    return new LoadOperation(d->registry, load(kind));
}

QObject *Harness::delayedLoad(const QString &kind, int milliseconds)
{
    return new LoadOperation(d->registry, load(kind, std::chrono::milliseconds(milliseconds)));
}

QString Harness::serviceUrl() const
{
    return d->service.baseUrl();
}

QString Harness::decodeQr(const QString &imageFile) const
{
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), imageFile});
    // Only a time-out (20 seconds), a failed start or a crash counts as an error. The exit code is
    // not looked at, so a picture without a code simply yields empty output.
    if (!zbar.waitForFinished(20000) || zbar.exitStatus() != QProcess::NormalExit) {
        qWarning() << "zbarimg did not finish:" << zbar.errorString();
        return {};
    }
    return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
}

QString Harness::clipboardText() const
{
    return d->registry.get<Clipboard>().text();
}

QString Harness::environment(const QString &name) const
{
    return qEnvironmentVariable(name.toUtf8().constData());
}

void Harness::showAlert()
{
    AppAlertDialog::Options options;
    options.title = QStringLiteral("新版本可用 v1.2.0");
    options.okLabel = QStringLiteral("前往");
    // The options are moved into a parameter rather than captured, because the lambda object is
    // gone at the end of this statement while the alert may still be open.
    spawn([](AppAlertDialog::Options options) -> QCoro::Task<> {
        co_await AppAlertDialog::show(QStringLiteral("修正連線問題，提升穩定性。"), std::move(options));
    }(std::move(options)));
}

void Harness::showNetworkError()
{
    Messenger::showNetworkError();
}

// Reads the resident size from the kernel's status text: "VmRSS:   51200 kB" loses its first six
// characters, is trimmed and split, and gives 51200. The result is -1 when the file or the line is
// absent.
int Harness::residentKiB() const
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toInt();
    }
    return -1;
}

QStringList Harness::launched() const
{
    return d->launcher ? d->launcher->launched : QStringList();
}

} // namespace ravo::testing

namespace ravo::testing {

bool Harness::signUpNewDevice()
{
    // A new UUID per call gives each account a fingerprint of its own. It is set, and updateUdid()
    // awaited, before the registration is sent.
    AppInfo::instance().fingerprint = QStringLiteral("screens-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    test::wait(AppInfo::instance().updateUdid(QString()));
    SignIn signIn(d->registry);
    const auto message =
        test::wait(signIn.run([&dio = superio::dioOf(d->registry)] { return rpc::UserProxy(dio).registerAccount(); }));
    // run() yields a message when signing in failed; no message means success.
    if (message)
        return false;
    signIn.enterHome();
    return true;
}

QString Harness::emailCode(const QString &email) const
{
    // The address is percent-encoded because a bare plus sign in a query can be read as a space;
    // it is sent as %2B.
    const HttpResult reply = ServiceClient(d->service).admin(
        "GET", QStringLiteral("/admin/email_code?email=") + QString::fromLatin1(QUrl::toPercentEncoding(email)));
    return reply.json().value(QStringLiteral("code")).toString();
}

bool Harness::addFault(const QVariantMap &fault) const
{
    return ServiceClient(d->service).admin("POST", QStringLiteral("/admin/faults"), QJsonObject::fromVariantMap(fault))
               .status == 200;
}

void Harness::clearFaults() const
{
    ServiceClient(d->service).admin("DELETE", QStringLiteral("/admin/faults"));
}

void Harness::setApiTimeout(int milliseconds)
{
    // These options belong to the client the whole run shares, so a shortened time-out also
    // affects later tests until it is set again.
    superio::dioOf(d->registry).get()->options().receiveTimeout = std::chrono::milliseconds(milliseconds);
}

// Searches the raw bytes of the files below the run's folder, hidden ones included, for the UTF-8
// form of the text. Text kept in another encoding does not match, and files that cannot be opened
// are skipped.
bool Harness::stored(const QString &text) const
{
    const QByteArray needle = text.toUtf8();
    QDirIterator files(d->root.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(needle))
            return true;
    }
    return false;
}

void Harness::recordLog()
{
    // The test framework puts its own handler over the record once its first test case
    // begins; the record goes back on top, handing every line on to it.
    const QtMessageHandler current = qInstallMessageHandler(recordLine);
    // On a second call in a row the handler replaced is recordLine itself; keeping that as
    // testHandler would make it call itself without end.
    if (current != recordLine)
        testHandler = current;
}

// Does nothing to the installed handler unless recordLog() has stored one before.
void Harness::endLogRecord()
{
    // The framework restores what it replaced (the record) when it stops logging and must
    // not get lines after that.
    if (testHandler)
        qInstallMessageHandler(testHandler);
    // Once the framework puts the record back, lines go to startHandler again.
    testHandler = nullptr;
}

// Looks for the text within single lines, case-sensitively, over the whole run so far, so a line
// logged by an earlier test file matches too.
bool Harness::logged(const QString &text) const
{
    const QMutexLocker locked(&loggedLock);
    return std::any_of(loggedLines.begin(), loggedLines.end(), [&](const QString &line) { return line.contains(text); });
}

} // namespace ravo::testing
