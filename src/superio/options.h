#pragma once
// Configuration of one endpoint selector; immutable once handed to Superio.
#include "http/options.h"

#include <QStringList>
#include <QUrl>

#include <array>
#include <chrono>
#include <functional>
#include <memory>

namespace ravo::http {
class Client;
}

namespace ravo::superio {

struct SuperioOptions {
    using BuildDio = std::function<std::shared_ptr<http::Client>(const QString &baseUrl,
                                                                  std::shared_ptr<const http::Options> options,
                                                                  bool isProbe)>;
    using OnDioCreated = std::function<void(http::Client &client, bool isProbe)>;

    QStringList baseUrls;
    QUrl secureUri;
    std::shared_ptr<const http::Options> options;     // none: the timeouts below
    std::shared_ptr<const http::Options> testOptions; // none: the probe timeouts below
    QString testPath = QStringLiteral("/api/status");
    std::chrono::milliseconds duration = std::chrono::seconds(600); // between probe races
    // What `options` and `testOptions` leave open.
    std::chrono::milliseconds connectTimeout = std::chrono::seconds(10);
    std::chrono::milliseconds receiveTimeout = std::chrono::seconds(30);
    std::chrono::milliseconds testConnectTimeout = std::chrono::seconds(2);
    std::chrono::milliseconds testReceiveTimeout = std::chrono::seconds(3);
    // How long the remembered base URL races alone at a selector's first race.
    std::chrono::milliseconds headStart = std::chrono::milliseconds(500);
    BuildDio buildDio;         // none: a plain client on a copy of the options with the base URL set
    OnDioCreated onDioCreated; // run on every client right after it was built

    // Equal when the sets of base URLs, the secure URLs, the very same option objects
    // and the timing values agree; the callbacks and the test path take no part.
    bool operator==(const SuperioOptions &other) const;
    // Consistent with operator==: the base URLs are hashed as a set.
    size_t hash() const;

    SuperioOptions copyWith(OnDioCreated onDioCreated) const;

private:
    std::array<std::chrono::milliseconds, 6> timings() const;
};

} // namespace ravo::superio
