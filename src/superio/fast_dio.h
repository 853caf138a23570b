#pragma once
// The endpoint selector: one client bound to the base URL that answered a health probe
// first. A probe race runs on first use, after `duration` on the next use, or when forced.
// Base URLs under the reserved ".invalid" domain are never probed nor chosen while another is
// listed; the address remembered from the last run races first, alone for a head start.
#include "superio/options.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

namespace ravo::superio {

class Cache;

class FastDio : public std::enable_shared_from_this<FastDio> {
public:
    FastDio(SuperioOptions options, Cache &cache);
    ~FastDio();
    FastDio(const FastDio &) = delete;
    FastDio &operator=(const FastDio &) = delete;

    // The current client at once; a due probe race starts in the background.
    std::shared_ptr<http::Client> get();
    // The current client after a due (or, with `force`, any) probe race.
    QCoro::Task<std::shared_ptr<http::Client>> asyncGet(bool force = false);
    QCoro::Task<> forceTest();
    // Forgets the remembered base URL.
    QCoro::Task<> clear();

    const SuperioOptions &options() const { return _options; }
    const std::optional<QString> &baseUrl() const { return _baseUrl; }
    bool isTesting() const { return _testing; }

    class Race;

private:
    using Clock = std::chrono::steady_clock;

    std::shared_ptr<http::Client> build(const QString &baseUrl, std::shared_ptr<const http::Options> options,
                                        bool isProbe) const;
    void ensureDio();
    std::optional<QString> remembered() const;
    // The base URLs worth probing, the one to race first at the front.
    QStringList raceOrder() const;
    // A race holds the selector only while it runs on its own turn (`keep`: a caller waits).
    static QCoro::Task<std::shared_ptr<http::Client>> run(std::weak_ptr<FastDio> self, bool force,
                                                          std::shared_ptr<FastDio> keep);
    // The winner; none when the selector went first.
    static QCoro::Task<std::optional<QString>> testAndGet(std::weak_ptr<FastDio> self);
    static QCoro::Task<> refresh(std::weak_ptr<FastDio> self);

    SuperioOptions _options;
    Cache &_cache;
    std::chrono::milliseconds _testTimeout;
    Clock::time_point _nextTest;
    bool _testing = false;
    std::optional<QString> _baseUrl;
    std::shared_ptr<http::Client> _dio;
    std::shared_ptr<Race> _race; // the one running
};

} // namespace ravo::superio
