// Throughput of the secure transport against nginx (TLS + HTTP/2) on loopback, compared
// in the same run with h2load doing the same work:
//   sequential   one small GET after another over one pooled connection;
//   multiplexed  100 requests in flight at a time on one connection.
// Prints requests per second of both, the CPU time each spent per request, and the ratios.
#include "nginx_server.h"

#include "core/preferences.h"
#include "http/client.h"
#include "superio/cache.h"
#include "superio/dns.h"
#include "superio/secure_dio.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>

#include <sys/resource.h>

#include <cstdio>
#include <vector>

using namespace ravo;
using namespace ravo::superio;

namespace {

struct Figures {
    int requests = 0;
    double seconds = 0;
    double cpuSeconds = 0; // user + system
    double rate() const { return seconds > 0 ? requests / seconds : 0; }
    double cpuPerRequest() const { return requests > 0 ? cpuSeconds / requests : 0; }
};

double cpuSecondsOf(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    auto seconds = [](const timeval &time) { return double(time.tv_sec) + time.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Our own CPU time while `task` runs (every thread of this process; nginx is another process).
template<typename T>
Figures measured(T task)
{
    const double before = cpuSecondsOf(RUSAGE_SELF);
    Figures figures = task();
    figures.cpuSeconds = cpuSecondsOf(RUSAGE_SELF) - before;
    return figures;
}

// Awaits each response before it sends the next request, so the figure is round-trip latency
// turned into a rate. A status other than 200 throws and ends the measurement, so a server that
// answers errors quickly can't pass for a fast one.
QCoro::Task<Figures> sequential(http::Client &client, int requests)
{
    co_await client.get("/api/status"); // the connection is up before the clock starts
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < requests; ++i) {
        const http::Response response = co_await client.get("/api/status");
        if (response.statusCode != 200)
            throw std::runtime_error("unexpected status");
    }
    co_return Figures{requests, clock.nsecsElapsed() / 1e9};
}

// Keeps `window` requests in flight until `requests` were answered.
QCoro::Task<Figures> multiplexed(http::Client &client, int requests, int window)
{
    // As in sequential(), an untimed request opens the connection, so the handshake isn't counted.
    co_await client.get("/api/status");
    QElapsedTimer clock;
    clock.start();
    int started = 0;
    // The workers share one counter. The test and the increment have no suspension between them
    // and the workers resume on one thread, so exactly `requests` are started. The closure refers
    // to this coroutine's locals, which therefore have to outlive the workers.
    auto worker = [&]() -> QCoro::Task<> {
        while (started < requests) {
            ++started;
            const http::Response response = co_await client.get("/api/status");
            if (response.statusCode != 200)
                throw std::runtime_error("unexpected status");
        }
    };
    // A QCoro task runs as soon as it is created, up to its first suspension, so this loop itself
    // puts the first `window` requests in flight. After that each worker sends its next request
    // when its last one is answered. With a window larger than `requests`, the surplus workers
    // find nothing left and end at once.
    std::vector<QCoro::Task<>> workers;
    for (int i = 0; i < window; ++i)
        workers.push_back(worker());
    // Waits for the workers in the order of creation, whatever order they end in; one that has
    // already ended yields at once. A worker's exception comes out here.
    for (auto &task : workers)
        co_await std::move(task);
    co_return Figures{requests, clock.nsecsElapsed() / 1e9};
}

// h2load's CPU time is read from the children reaped meanwhile: nginx, our other child, is
// still running then, so only h2load is counted (its start-up and TLS handshake included).
Figures h2load(quint16 port, int requests, int window)
{
    const double cpuBefore = cpuSecondsOf(RUSAGE_CHILDREN);
    QProcess process;
    process.start(QStringLiteral("h2load"),
                  {"-n", QString::number(requests), "-c", "1", "-m", QString::number(window),
                   QStringLiteral("https://127.0.0.1:%1/api/status").arg(port)});
    process.waitForFinished(120000);
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    const auto finished = QRegularExpression(R"(finished in ([0-9.]+)(m?s), ([0-9.]+) req/s)").match(out);
    const auto succeeded = QRegularExpression(R"((\d+) succeeded)").match(out);
    if (!finished.hasMatch() || !succeeded.hasMatch() || succeeded.captured(1).toInt() != requests)
        throw std::runtime_error("h2load failed: " + out.toStdString());
    const double value = finished.captured(1).toDouble();
    return Figures{requests, finished.captured(2) == "ms" ? value / 1000 : value,
                   cpuSecondsOf(RUSAGE_CHILDREN) - cpuBefore};
}

const char *verdict(bool met)
{
    return met ? "met" : "NOT met";
}

// Goals: at least 0.9 of h2load's rate, at most 1.3 times its CPU per request.
void report(const char *name, const Figures &ours, const Figures &peer)
{
    constexpr double rateGoal = 0.9;
    constexpr double cpuGoal = 1.3;
    const double rateRatio = ours.rate() / peer.rate();
    const double cpuRatio = ours.cpuPerRequest() / peer.cpuPerRequest();
    std::printf("%-12s ravo %9.0f req/s %6.1f us CPU/req   h2load %9.0f req/s %6.1f us CPU/req\n", name,
                ours.rate(), ours.cpuPerRequest() * 1e6, peer.rate(), peer.cpuPerRequest() * 1e6);
    std::printf("%-12s rate ratio %.2f (goal >= %.1f: %s)   CPU ratio %.2f (goal <= %.1f: %s)\n", "", rateRatio,
                rateGoal, verdict(rateRatio >= rateGoal), cpuRatio, cpuGoal, verdict(cpuRatio <= cpuGoal));
}

// Bridges a coroutine to plain blocking code: it turns the event loop until the task ends, then
// returns the task's value or rethrows its exception to the caller.
template<typename T>
T run(QCoro::Task<T> task)
{
    std::optional<T> result;
    std::exception_ptr error;
    auto wrapper = [&]() -> QCoro::Task<> {
        try {
            result = co_await std::move(task);
        } catch (...) {
            // Kept and rethrown after the loop has ended, so that main's catch receives it rather
            // than the event loop.
            error = std::current_exception();
        }
        QCoreApplication::quit();
    };
    auto running = wrapper();
    // The wrapper may already have ended without suspending. Its quit() then had no running loop
    // to stop, and entering exec() now would wait forever.
    if (!result && !error)
        QCoreApplication::exec();
    if (error)
        std::rethrow_exception(error);
    return *result;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int sequentialRequests = argc > 1 ? std::atoi(argv[1]) : 5000;
    const int multiplexedRequests = argc > 2 ? std::atoi(argv[2]) : 20000;
    constexpr int window = 100;
    try {
        test::TestPki pki;
        test::NginxServer nginx({{pki.selfSigned(), true}});
        MemoryPreferences store;
        Cache cache;
        cache.attach(&store);
        DNS dns(std::make_unique<DohResolver>(QList<QUrl>{}), cache);
        http::Client client(http::Options{.baseUrl = QStringLiteral("https://127.0.0.1:%1").arg(nginx.port(0)),
                                          .connectTimeout = std::chrono::seconds(5),
                                          .receiveTimeout = std::chrono::seconds(30),
                                          .responseType = http::ResponseType::Bytes});
        secureDio(client, QUrl("https://api.ravo.test/" + test::TestPki::fingerprint(pki.selfSigned().certificate)),
                  SecureContext{.dns = dns});

        const Figures oursSequential = measured([&] { return run(sequential(client, sequentialRequests)); });
        const Figures peerSequential = h2load(nginx.port(0), sequentialRequests, 1);
        const Figures oursMultiplexed =
            measured([&] { return run(multiplexed(client, multiplexedRequests, window)); });
        const Figures peerMultiplexed = h2load(nginx.port(0), multiplexedRequests, window);

        std::printf("secure transport vs h2load, nginx TLS + HTTP/2 on loopback, one connection\n");
        report("sequential", oursSequential, peerSequential);
        report("multiplexed", oursMultiplexed, peerMultiplexed);
        return 0;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "benchmark failed: %s\n", error.what());
        return 1;
    }
}
