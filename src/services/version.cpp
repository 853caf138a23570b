#include "services/version.h"

#include "core/registry.h"
#include "http/cancel_token.h"
#include "http/client.h"
#include "http/transport_error.h"
#include "platform/facilities.h"
#include "rpc/system.h"
#include "services/guards.h"
#include "services/platform_channel_service.h"
#include "services/update_progress.h"
#include "superio/superio.h"
#include "superio/transport.h"
#include "util/capture.h"
#include "util/logger.h"
#include "util/messenger.h"
#include "util/spawn.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QUrl>

namespace ravo {

// The registry is held by reference and must outlive the coroutines that still hold this state.
// downloadedFile is set only by a download that succeeded; the file may have been deleted since,
// so its users check that it exists.
struct Version::State
{
    Registry &registry;
    OpenUrl openUrl;
    bool checking = false;
    bool downloading = false;
    std::optional<QString> downloadedFile;
};

namespace {

using State = Version::State;
using namespace std::chrono_literals;

// A stalled download fails instead of keeping its dialog open for ever.
constexpr std::chrono::milliseconds downloadConnectTimeout = 15s;
constexpr std::chrono::milliseconds downloadReceiveTimeout = 30s;

const QString upgradeLabel = QStringLiteral("升級");
const QString visitLabel = QStringLiteral("前往");
const QString quitLabel = QStringLiteral("結束應用程式");
const QString cancelLabel = QStringLiteral("取消");

// The service's answer; kept in a struct so that "up to date" (no offer) stays apart
// from "the request failed" (no answer).
struct Answer
{
    std::optional<models::UpdateOffer> offer;
};

QCoro::Task<Answer> askService(RavoDio &dio)
{
    // Awaited into a variable of its own: g++ 12 frees a co_await result used directly
    // in an aggregate initialiser while the aggregate still refers to it.
    std::optional<models::UpdateOffer> offer = co_await rpc::SystemProxy(dio).checkVersion();
    co_return Answer{std::move(offer)};
}

// Clears a flag on every way out of a coroutine, failures included.
class FlagScope
{
public:
    // Owning the state keeps the flag alive until the destructor has cleared it, and the member
    // pointer lets one class serve both checking and downloading.
    FlagScope(std::shared_ptr<State> state, bool State::*flag) : m_state(std::move(state)), m_flag(flag)
    {
        (*m_state).*m_flag = true;
    }
    FlagScope(const FlagScope &) = delete;
    FlagScope &operator=(const FlagScope &) = delete;
    ~FlagScope() { (*m_state).*m_flag = false; }

private:
    std::shared_ptr<State> m_state;
    bool State::*m_flag;
};

// Strict parsing refuses malformed addresses rather than repairing them. An http address fails on
// the scheme, and an https one without a host fails on the last test.
bool isHttps(const QString &uri)
{
    const QUrl url(uri, QUrl::StrictMode);
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

QString temporaryFolder(const Registry &registry)
{
    const auto *folders = registry.find<StandardFolders>();
    return folders ? folders->temporary() : QDir::tempPath();
}

QCoro::Task<> openWithSystem(Registry &registry, QString file)
{
    bool opened = false;
    if (auto *launcher = registry.find<UrlLauncher>())
        opened = co_await launcher->launch(QUrl::fromLocalFile(file));
    if (!opened)
        qCWarning(lcApp) << "could not open the downloaded installer" << file;
}

// The path is forgotten even when the deletion fails, which is only logged, so an old file that
// cannot be removed does not block a new check.
void forgetDownload(State &state)
{
    if (state.downloadedFile && QFile::exists(*state.downloadedFile) && !QFile::remove(*state.downloadedFile))
        qCWarning(lcApp) << "could not delete the old installer" << *state.downloadedFile;
    state.downloadedFile.reset();
}

void closeProgressDialog(UpdateProgress *progress)
{
    if (DialogHost *host = DialogHost::current(); host && progress)
        host->closeDialog(progress, {});
}

// However the dialog goes, the download goes with it.
QCoro::Task<> endWithDialog(QCoro::Task<QVariant> closed, std::shared_ptr<http::CancelToken> token,
                            QPointer<UpdateProgress> progress)
{
    co_await std::move(closed);
    token->cancel(QStringLiteral("download dialog closed"));
    // The dialog object is destroyed from here; the QPointer copies held by upgrade and download
    // then turn null, hence their checks before each use.
    if (progress)
        progress->deleteLater();
}

// An exception_ptr can be inspected only by rethrowing it. Callers must pass a non-null one, since
// rethrowing null is undefined.
bool wasCancelled(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const http::TransportError &error) {
        return error.kind() == http::TransportError::Kind::Cancelled;
    } catch (...) {
        return false;
    }
}

// How a download ended: its failure, if any.
struct Outcome
{
    std::exception_ptr failure;
};

// Downloads `uri` to `destination` over the API's secure transport.
QCoro::Task<Outcome> download(superio::Superio &transport, QString uri, QString destination,
                             std::shared_ptr<http::CancelToken> token, QPointer<UpdateProgress> progress)
{
    http::Client client;
    transport.secure(client);
    http::RequestOptions options;
    options.cancelToken = std::move(token);
    options.connectTimeout = downloadConnectTimeout;
    options.receiveTimeout = downloadReceiveTimeout;
    options.onReceiveProgress = [progress](qint64 received, qint64 total) {
        if (progress)
            progress->setReceived(received, total);
    };
    std::exception_ptr failure;
    // An installer is run by the user: it comes only over a certificate-checked connection.
    if (!isHttps(uri)) {
        failure = std::make_exception_ptr(
            http::TransportError(http::TransportError::Kind::Other, QStringLiteral("not an https address")));
    } else {
        co_await capture(client.download(uri, destination, std::move(options)), failure);
    }
    client.close();
    co_return Outcome{failure};
}

// The in-application upgrade: download with a progress dialog, then open the installer.
QCoro::Task<> upgrade(std::shared_ptr<State> state, QString uri, DialogHost &host)
{
    const FlagScope downloading(state, &State::downloading);

    auto token = http::CancelToken::create();
    QPointer<UpdateProgress> progress = new UpdateProgress;
    progress->setOnButton([token, dialog = progress.data()] {
        if (dialog->running()) {
            token->cancel(QStringLiteral("download cancelled"));
            dialog->finish(UpdateProgress::Stage::Cancelled);
        }
        closeProgressDialog(dialog);
    });
    // Back does not close it; only its button does.
    spawn(endWithDialog(host.openDialog(std::nullopt, Version::progressScreen, progress.data(), false), token,
                        progress),
          QStringLiteral("update download dialog"));

    const QString destination = Version::installerPath(temporaryFolder(state->registry), uri);
    superio::Superio &transport = state->registry.get<superio::Transport>().superio();
    const Outcome outcome = co_await download(transport, uri, destination, token, progress);
    const std::exception_ptr failure = outcome.failure;
    if (token->isCancelled() || (failure && wasCancelled(failure))) {
        // The user no longer wants it; a copy that arrived anyway is not kept.
        if (!failure)
            QFile::remove(destination);
        if (progress)
            progress->finish(UpdateProgress::Stage::Cancelled);
        co_return;
    }
    if (failure) {
        qCWarning(lcApp) << "update download failed:" << http::describeFailure(failure);
        if (progress)
            progress->finish(UpdateProgress::Stage::Failed);
        co_return;
    }
    state->downloadedFile = destination;
    if (progress)
        progress->finish(UpdateProgress::Stage::Completed);
    co_await openWithSystem(state->registry, destination);
    closeProgressDialog(progress);
}

// Type 1 is handled inside the application; any other type just opens the address. For type 1 an
// installer still on disk is reopened, otherwise an upgrade starts. Confirming again while a
// download runs, or when no dialog host has a screen, does nothing.
QCoro::Task<> confirmOffer(std::shared_ptr<State> state, models::UpdateOffer offer)
{
    if (offer.type != 1) {
        co_await state->openUrl(offer.uri);
    } else if (state->downloadedFile && QFile::exists(*state->downloadedFile)) {
        co_await openWithSystem(state->registry, *state->downloadedFile);
    } else if (DialogHost *host = DialogHost::current(); host && host->hasScreen() && !state->downloading) {
        co_await upgrade(state, offer.uri, *host);
    }
}

void terminateApp(Registry &registry)
{
    auto *channel = registry.find<PlatformChannelService>();
    if (!channel) {
        qCWarning(lcApp) << "forced update refused, but there is no platform channel to end the application";
        return;
    }
    spawn(channel->terminate(), QStringLiteral("forced update refused: terminate"));
}

QCoro::Task<> showOffer(std::shared_ptr<State> state, models::UpdateOffer offer)
{
    AppAlertDialog::Options options;
    options.title = Version::offerTitlePrefix + offer.name;
    options.okLabel = offer.type == 1 ? upgradeLabel : visitLabel;
    options.cancelLabel = offer.force ? quitLabel : cancelLabel;
    // A forced offer cannot be dismissed: its second button ends the application through onCancel,
    // which an ordinary offer leaves unset.
    options.dismissible = !offer.force;
    // Confirming leaves the offer open: the user may come back to it after the download.
    options.onOk = [state, offer] { spawn(confirmOffer(state, offer), QStringLiteral("update offer")); };
    if (offer.force)
        options.onCancel = [state] { terminateApp(state->registry); };
    // Waiting for the dialog to close keeps the checking flag up in check, so checkVersion starts
    // nothing new as long as the offer is open.
    co_await AppAlertDialog::show(offer.notes, std::move(options));
}

// checkVersion is not a coroutine itself, so it needs an already finished task to return when a
// check is running.
QCoro::Task<> alreadyChecking()
{
    co_return;
}

// Only the shared state is used: the checker may go while its dialog is open.
QCoro::Task<> check(std::shared_ptr<State> state, bool interactive)
{
    const FlagScope checking(state, &State::checking);
    const std::optional<Answer> answer =
        co_await requestGuard(askService(superio::dioOf(state->registry)), !interactive);
    if (!answer)
        co_return;
    if (!answer->offer) {
        if (interactive)
            Messenger::show(Version::upToDateText);
        co_return;
    }
    co_await showOffer(state, *answer->offer);
}

} // namespace

Version::Version(Registry &registry, OpenUrl openUrl, QObject *parent)
    : QObject(parent), m_state(std::make_shared<State>(State{registry, std::move(openUrl)}))
{
}

Version::~Version() = default;

QCoro::Task<> Version::checkVersion(bool interactive)
{
    if (m_state->checking)
        return alreadyChecking();
    // Comes after the checking test, so an offer still open keeps the installer it may reopen.
    forgetDownload(*m_state);
    return check(m_state, interactive);
}

bool Version::checking() const
{
    return m_state->checking;
}

std::optional<QString> Version::downloadedFile() const
{
    return m_state->downloadedFile;
}

// The text after the last dot is tested once percent escapes are decoded. A path ending in
// setup.exe gives app.exe and one ending in setup.tar.gz gives app.gz; for /v1.2/setup the text is
// "2/setup", which the pattern refuses because of the slash, leaving plain app.
QString Version::installerPath(const QString &folder, const QString &uri)
{
    static const QRegularExpression plainExtension(QStringLiteral("^[A-Za-z0-9]{1,10}$"));
    const QString path = QUrl(uri).path(QUrl::FullyDecoded);
    QString name = QStringLiteral("app");
    if (const qsizetype dot = path.lastIndexOf(u'.'); dot >= 0) {
        const QString extension = path.mid(dot + 1);
        if (plainExtension.match(extension).hasMatch())
            name += u'.' + extension;
    }
    return QDir(folder).filePath(name);
}

} // namespace ravo
