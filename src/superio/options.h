#pragma once
// Configuration of one endpoint selector; immutable once handed to Superio.
#include "http/options.h"

#include <QStringList>
#include <QUrl>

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
    std::shared_ptr<const http::Options> options;     // none: connect 10 s, receive 30 s
    std::shared_ptr<const http::Options> testOptions; // none: connect 2 s, receive 3 s
    QString testPath = QStringLiteral("/api/status");
    std::chrono::milliseconds duration = std::chrono::seconds(600);
    BuildDio buildDio;         // none: a plain client on a copy of the options with the base URL set
    OnDioCreated onDioCreated; // run on every client right after it was built

    // Equal when the sets of base URLs, the secure URLs, the very same option objects
    // and the durations agree; the callbacks and the test path take no part.
    bool operator==(const SuperioOptions &other) const;
    // Consistent with operator==: the base URLs are hashed as a set.
    size_t hash() const;

    SuperioOptions copyWith(OnDioCreated onDioCreated) const;
};

} // namespace ravo::superio
