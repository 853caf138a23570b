#pragma once
// The application's owner of the API base URLs and the secure URL: keeps them in the
// settings ("apis", "secure_url"), feeds them to Superio, and hands out the client every
// service call goes through.
#include <QCoro/QCoroTask>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace ravo {
class Preferences;
namespace http {
class Client;
}
namespace superio {
class DNS;
class Superio;
struct SuperioOptions;
} // namespace superio

class RavoDio {
public:
    explicit RavoDio(superio::Superio &superio);

    // Run on every client built for real requests (not on probes): the JSON-RPC layer
    // adds its response cache here. Set before init().
    void setOnClientCreated(std::function<void(http::Client &)> callback) { _onClientCreated = std::move(callback); }

    // Start-up: reads the settings of `settings` (which also holds the transport's cache).
    QCoro::Task<> init(Preferences &settings);
    QCoro::Task<> updateApis(QStringList apis, std::optional<QString> secureUrl);
    // Forgets everything learnt and returns to the built-in addresses.
    QCoro::Task<> reset();
    QCoro::Task<> forceTest();
    std::shared_ptr<http::Client> get();

    const QStringList &apis() const { return _apis; }
    // The health address of the base URL in use (the first listed before any was chosen);
    // none before init.
    std::optional<QUrl> healthUrl() const;
    const QUrl &secureUri() const { return _secureUri; }

    // The build's deployment values.
    static QStringList builtinApis();
    static QUrl builtinSecureUri();
    // Drops the leading entries up to the first HTTP URL (later entries stay).
    static QStringList fromFirstHttpUrl(const QStringList &entries);

private:
    superio::SuperioOptions buildOptions() const;
    static QCoro::Task<> warmUp(superio::DNS &dns, QStringList hosts);

    superio::Superio &_superio;
    Preferences *_settings = nullptr;
    QStringList _apis;
    QUrl _secureUri;
    std::function<void(http::Client &)> _onClientCreated;
};

} // namespace ravo
