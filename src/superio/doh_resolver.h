#pragma once
// DNS-over-HTTPS in the JSON form ("application/dns-json"): provider rotation, an
// attempt limit and an optional in-memory answer cache.
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>

#include <memory>
#include <stdexcept>

namespace ravo::http {
class Client;
}

namespace ravo::superio {

struct DohAnswer {
    QString name; // lower case, no trailing dot
    int type = 0; // 1 = A
    QString data;
    QUrl provider;
    QDateTime validUntil;
};

class DohError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class DohResolver {
public:
    static constexpr int typeA = 1;

    // `client` defaults to a plain client (QNetworkAccessManager) whose connect and receive
    // timeouts are `queryTimeout` each.
    explicit DohResolver(QList<QUrl> providers, std::shared_ptr<http::Client> client = nullptr,
                         std::chrono::milliseconds queryTimeout = std::chrono::seconds(5));
    ~DohResolver();

    const QList<QUrl> &providers() const { return _providers; }

    // Records of `type` for `name`, direct answers first. Attempt i asks provider
    // i mod n. Throws DohError when every attempt failed.
    QCoro::Task<QList<DohAnswer>> lookup(QString name, int type, int attempts, bool cache);

    // The usable answers of one reply; throws DohError for a malformed reply or one
    // without usable answers.
    static QList<DohAnswer> parse(const QByteArray &reply, const QString &name, int type, const QUrl &provider,
                                  const QDateTime &receivedAt);

    static QString normalizeName(const QString &name);

private:
    QCoro::Task<QList<DohAnswer>> ask(QUrl provider, QString name, int type);

    QList<QUrl> _providers;
    std::shared_ptr<http::Client> _client;
    QHash<QString, QList<DohAnswer>> _cache; // "<type>:<name>"
};

} // namespace ravo::superio
