/*
 * Turns a name and record type into a list of answers by asking providers over HTTPS until one
 * reply yields something usable. lookup() tries the in-memory cache if allowed, then calls ask()
 * once per attempt; ask() sends the GET and hands the body to parse(), which returns at least one
 * answer or throws. Those exceptions, like failed requests, move lookup() on to the next provider.
 * Cached answers carry an expiry taken from the reply's TTL and are dropped by a later cached
 * lookup of the same name and type.
 */
#include "superio/doh_resolver.h"

#include "http/client.h"
#include "superio/logger.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace ravo::superio {

namespace {

QString cacheKey(int type, const QString &name)
{
    return QString::number(type) + QLatin1Char(':') + name;
}

// An A record must hold a parsable IPv4 address; for other types it is enough that the data is not
// empty.
bool isUsable(const DohAnswer &answer)
{
    if (answer.type != DohResolver::typeA)
        return !answer.data.isEmpty();
    QHostAddress address;
    return address.setAddress(answer.data) && address.protocol() == QAbstractSocket::IPv4Protocol;
}

} // namespace

DohResolver::DohResolver(QList<QUrl> providers, std::shared_ptr<http::Client> client,
                         std::chrono::milliseconds queryTimeout)
    : _providers(std::move(providers)), _client(std::move(client))
{
    // A client passed in is used as it is, and `queryTimeout` then has no effect.
    if (!_client) {
        // A provider that accepts the connection but never answers must not hold a
        // lookup forever, so the receive side is bounded as well.
        _client = std::make_shared<http::Client>(http::Options{
            .connectTimeout = queryTimeout, .receiveTimeout = queryTimeout, .responseType = http::ResponseType::Bytes});
    }
}

DohResolver::~DohResolver() = default;

QString DohResolver::normalizeName(const QString &name)
{
    QString normalized = name.toLower();
    if (normalized.endsWith(QLatin1Char('.')))
        normalized.chop(1);
    return normalized;
}

QList<DohAnswer> DohResolver::parse(const QByteArray &reply, const QString &name, int type, const QUrl &provider,
                                    const QDateTime &receivedAt)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(reply, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw DohError("the reply is not a JSON object");
    const QJsonObject object = document.object();
    const QJsonValue status = object.value(QLatin1String("Status"));
    if (!status.isDouble())
        throw DohError("the reply has no Status");
    if (status.toInt() != 0)
        throw DohError(std::string("the resolver answered status ") + std::to_string(status.toInt()));

    const QString asked = normalizeName(name);
    QList<DohAnswer> direct;
    QList<DohAnswer> chained; // the end of a CNAME chain, taken for the asked name
    for (const QJsonValue &item : object.value(QLatin1String("Answer")).toArray()) {
        const QJsonObject record = item.toObject();
        const QJsonValue recordType = record.value(QLatin1String("type"));
        const QJsonValue ttl = record.value(QLatin1String("TTL"));
        // Skips the CNAME records that resolvers list alongside the addresses, and records without
        // a numeric type.
        if (!recordType.isDouble() || recordType.toInt() != type)
            continue;
        DohAnswer answer;
        answer.name = normalizeName(record.value(QLatin1String("name")).toString());
        answer.type = type;
        answer.data = record.value(QLatin1String("data")).toString();
        answer.provider = provider;
        // A TTL of 300 gives five minutes and 1000000 is cut to 604800 seconds, a week; a negative
        // or missing one expires at `receivedAt`.
        answer.validUntil = receivedAt.addSecs(std::clamp<qint64>(ttl.toInteger(0), 0, 7 * 24 * 3600));
        if (!isUsable(answer))
            continue;
        if (answer.name == asked) {
            direct.append(answer);
        } else {
            answer.name = asked;
            chained.append(answer);
        }
    }
    QList<DohAnswer> answers = direct + chained;
    if (answers.isEmpty())
        throw DohError("the reply has no usable answer");
    return answers;
}

QCoro::Task<QList<DohAnswer>> DohResolver::ask(QUrl provider, QString name, int type)
{
    // Built outside the co_await: GCC 12 cannot keep brace-initialised temporaries in a coroutine frame.
    http::RequestOptions options;
    options.queryParameters = {{QStringLiteral("name"), name},
                               {QStringLiteral("type"), type == typeA ? QStringLiteral("A") : QString::number(type)},
                               {QStringLiteral("dnssec"), QStringLiteral("0")}};
    options.headers.set("accept", "application/dns-json");
    options.responseType = http::ResponseType::Bytes;
    http::Response response = co_await _client->get(provider.toString(), std::move(options));
    co_return parse(response.data, name, type, provider, QDateTime::currentDateTimeUtc());
}

QCoro::Task<QList<DohAnswer>> DohResolver::lookup(QString name, int type, int attempts, bool cache)
{
    // Done before the key is built, so "Example.COM." and "example.com" share the entry
    // "1:example.com" for A records.
    name = normalizeName(name);
    const QString key = cacheKey(type, name);
    if (cache) {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // Creates an empty entry when there is none. The reference must not be used after a
        // co_await: another lookup may insert meanwhile and rehash the table.
        QList<DohAnswer> &cached = _cache[key];
        cached.removeIf([&](const DohAnswer &answer) { return answer.validUntil < now; });
        if (!cached.isEmpty())
            co_return QList<DohAnswer>(cached); // a copy: the cache keeps its entry
    }
    // Comes after the cache check, so cached answers are served even without providers, and before
    // the loop, where an empty list would mean a modulo by zero.
    if (_providers.isEmpty())
        throw DohError("no DNS-over-HTTPS provider");

    for (int attempt = 0; attempt < attempts; ++attempt) {
        // With three providers and four attempts the order is 0, 1, 2, 0.
        const QUrl provider = _providers.at(attempt % _providers.size());
        QString failure;
        try {
            QList<DohAnswer> answers = co_await ask(provider, name, type);
            if (cache)
                _cache[key] = answers;
            co_return answers;
        } catch (const std::exception &error) {
            failure = QString::fromUtf8(error.what());
        }
        SuperioLogger::log(QStringLiteral("doh attempt failed. provider: %1 name: %2 reason:")
                               .arg(provider.toString(), name),
                           failure);
    }
    // Also reached at once when `attempts` is zero or negative.
    throw DohError(std::string("no DNS-over-HTTPS provider answered for ") + name.toStdString());
}

} // namespace ravo::superio
