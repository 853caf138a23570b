// ravo-service: the RavoVPN service emulator. See README ("Service emulator").
#include "service_app.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The handler writes to [1] and the event loop reads from [0].
int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    // A signal handler may call only async-signal-safe functions. write is one, quitting a Qt
    // application is not, so the handler just sends a byte and the notifier quits from the event
    // loop.
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

// SIGINT/SIGTERM end the event loop normally, so the state is saved and ss-server stopped.
void quitOnSignals(QCoreApplication &app)
{
    // If the pair cannot be made the handlers are not installed and the signals keep their default
    // effect. Installing them last also means onSignal never writes to an unset descriptor.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    // Writing to a connection the peer has closed then fails with an error instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ravo-service"));

    QString problem;
    const auto options = ravo::service::ServiceOptions::parse(app.arguments(), &problem);
    if (!options) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        // Asking for help also arrives here without options, but exits with 0; bad arguments give
        // 2 and a failed start gives 1.
        return app.arguments().contains("--help") || app.arguments().contains("-h") ? 0 : 2;
    }
    QLoggingCategory::setFilterRules(options->quiet ? QStringLiteral("ravo.service.*.info=false\nravo.service.*.debug=false")
                                                    : QStringLiteral("ravo.service.*.debug=false"));
    quitOnSignals(app);

    ravo::service::ServiceApp service;
    if (!service.start(*options, &problem)) {
        std::fprintf(stderr, "ravo-service: %s\n", qPrintable(problem));
        return 1;
    }
    for (const QString &line : service.announcement())
        std::printf("%s\n", qPrintable(line));
    // stdout is buffered in blocks when it is not a terminal; without the flush a reading script
    // might not see these lines while the loop runs.
    std::fflush(stdout);
    return app.exec();
}
