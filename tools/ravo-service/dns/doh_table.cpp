/*
 * Keeps a table of names with their addresses and aliases and answers JSON DNS queries from it.
 * Entries come from built-in defaults, a file or a JSON object, and all three go through apply(),
 * which checks them and merges them into the table. answer() looks names up and follows aliases.
 * Stored and queried names must both pass through normalise(), or lookups would miss.
 */
#include "dns/doh_table.h"

#include "api/form_codec.h"

#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>

namespace ravo::service {
namespace {

constexpr int kTypeA = 1;
constexpr int kTypeCname = 5;
constexpr int kTypeAaaa = 28;
// Limits the names visited per query, the first one included, so aliases that point at each other
// cannot loop forever.
constexpr int kMaxChain = 8;

std::optional<int> typeCode(const QString &text)
{
    const QString upper = text.toUpper();
    // A query without a type asks for A records.
    if (upper.isEmpty() || upper == QLatin1String("A"))
        return kTypeA;
    if (upper == QLatin1String("AAAA"))
        return kTypeAaaa;
    if (upper == QLatin1String("CNAME"))
        return kTypeCname;
    bool ok = false;
    const int number = upper.toInt(&ok);
    // Types may also be given as numbers: "28" means the same as "AAAA", while "0" and "65536" are
    // refused.
    if (ok && number > 0 && number < 65536)
        return number;
    static const QStringList otherKnown{"NS", "MX", "TXT", "SOA", "PTR", "SRV", "CAA", "HTTPS", "SVCB"};
    if (otherKnown.contains(upper))
        return 0; // known type the table never holds: an empty answer
    return std::nullopt;
}

QJsonObject record(const QString &name, int type, int ttl, const QString &data)
{
    // Adds the final dot to the owner name only; a caller whose data is a name must add that dot
    // itself.
    return {{"name", name + '.'}, {"type", type}, {"TTL", ttl}, {"data", data}};
}

HttpResponse badRequest(const QString &why)
{
    return HttpResponse::json(400, QJsonObject{{"error", why}});
}

} // namespace

QString DohTable::normalise(QString name)
{
    name = name.trimmed().toLower();
    // "Edge.Ravo.Test." and "edge.ravo.test" thus share one key. A name made only of dots ends up
    // empty, which apply() and answer() both refuse.
    while (name.endsWith('.'))
        name.chop(1);
    return name;
}

bool DohTable::apply(const QJsonObject &table, QString *problem)
{
    // Entries are collected here first, so an error in a later one leaves the live table
    // unchanged.
    QHash<QString, Entry> parsed;
    for (auto it = table.begin(); it != table.end(); ++it) {
        const QString name = normalise(it.key());
        const QJsonObject spec = it.value().toObject();
        if (name.isEmpty() || !it.value().isObject()) {
            *problem = QStringLiteral("entry '%1' must be an object").arg(it.key());
            return false;
        }
        Entry entry;
        // Also 300 when the value is not an integer.
        entry.ttl = spec.value("TTL").toInt(300);
        entry.cname = normalise(spec.value("CNAME").toString());
        for (const QJsonValue &value : spec.value("A").toArray()) {
            // Text that is no address at all has an unknown protocol, so this test refuses it
            // along with IPv6 addresses.
            if (QHostAddress(value.toString()).protocol() != QAbstractSocket::IPv4Protocol) {
                *problem = QStringLiteral("'%1': A needs IPv4 addresses").arg(name);
                return false;
            }
            entry.a.append(value.toString());
        }
        for (const QJsonValue &value : spec.value("AAAA").toArray()) {
            if (QHostAddress(value.toString()).protocol() != QAbstractSocket::IPv6Protocol) {
                *problem = QStringLiteral("'%1': AAAA needs IPv6 addresses").arg(name);
                return false;
            }
            entry.aaaa.append(value.toString());
        }
        parsed.insert(name, entry);
    }
    // A name already in the table gets its whole entry replaced, not its address lists extended;
    // names absent from the new table stay.
    _entries.insert(parsed);
    return true;
}

bool DohTable::loadFile(const QString &path, QString *problem)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *problem = QStringLiteral("cannot read %1").arg(path);
        return false;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (!document.isObject()) {
        *problem = QStringLiteral("%1 is not a JSON object: %2").arg(path, error.errorString());
        return false;
    }
    return apply(document.object(), problem);
}

void DohTable::seedDefaults(const QString &serverName)
{
    QString ignored;
    // `serverName` must not be empty after normalising, because apply() takes these five entries
    // together or not at all.
    apply(QJsonObject{
              {serverName, QJsonObject{{"A", QJsonArray{"127.0.0.1"}}, {"AAAA", QJsonArray{"::1"}}, {"TTL", 600}}},
              {"localhost", QJsonObject{{"A", QJsonArray{"127.0.0.1"}}}},
              // A two-step CNAME chain, as CDNs answer.
              {"cdn.ravo.test", QJsonObject{{"CNAME", "edge.ravo.test"}, {"TTL", 120}}},
              {"edge.ravo.test", QJsonObject{{"CNAME", "edge-1.ravo.test"}, {"TTL", 60}}},
              {"edge-1.ravo.test", QJsonObject{{"A", QJsonArray{"127.0.0.1"}}, {"TTL", 30}}},
          },
          &ignored);
}

HttpResponse DohTable::answer(const HttpRequest &request) const
{
    if (request.method != "GET")
        return HttpResponse::json(405, QJsonObject{{"error", "only the JSON form over GET is served"}});
    const auto query = decodeForm(request.query);
    if (!query)
        return badRequest("malformed query string");
    QString name;
    QString type;
    bool checkingDisabled = false;
    // When a key is repeated the last value wins, unlike in RpcCall::find(). Other keys are
    // ignored.
    for (const auto &[key, value] : *query) {
        if (key == QLatin1String("name"))
            name = value;
        else if (key == QLatin1String("type"))
            type = value;
        else if (key == QLatin1String("cd"))
            checkingDisabled = value == QLatin1String("1") || value.toLower() == QLatin1String("true");
    }
    const QString asked = normalise(name);
    // The limit counts characters after normalising, without the final dot.
    if (asked.isEmpty() || asked.size() > 253)
        return badRequest("missing or invalid name");
    const auto code = typeCode(type);
    if (!code)
        return badRequest("unknown type");

    QJsonArray answers;
    QString current = asked;
    int status = 3; // NXDOMAIN unless the first name is known
    for (int step = 0; step < kMaxChain; ++step) {
        const auto it = _entries.constFind(current);
        if (it == _entries.constEnd())
            break;
        status = 0;
        // An alias takes precedence over addresses in the same entry. A query for the CNAME itself
        // is not followed; it gets this one record further down.
        if (!it->cname.isEmpty() && *code != kTypeCname) {
            answers.append(record(current, kTypeCname, it->ttl, it->cname + '.'));
            current = it->cname;
            // The next step sets it back to 0 if the target is in the table. An unknown target or
            // a chain that uses up all steps leaves 3, with the CNAME records found so far still
            // in the answer.
            status = 3; // stays so if the chain ends nowhere
            continue;
        }
        // Types other than A and AAAA give an empty list here. A known name without such data
        // therefore keeps status 0, which tells it apart from an unknown name.
        const QStringList &data = *code == kTypeA ? it->a : *code == kTypeAaaa ? it->aaaa : QStringList();
        for (const QString &value : data)
            answers.append(record(current, *code, it->ttl, value));
        if (*code == kTypeCname && !it->cname.isEmpty())
            answers.append(record(current, kTypeCname, it->ttl, it->cname + '.'));
        break;
    }

    // The question repeats the name that was asked, in normalised form, not the last name of the
    // chain.
    QJsonObject reply{
        {"Status", status},
        {"TC", false},
        {"RD", true},
        {"RA", true},
        {"AD", false}, // the table is not signed, whatever `dnssec` asks
        {"CD", checkingDisabled},
        {"Question", QJsonArray{QJsonObject{{"name", asked + '.'}, {"type", *code}}}},
    };
    // The key is left out when there are no records, instead of holding an empty array.
    if (!answers.isEmpty())
        reply["Answer"] = answers;
    HttpResponse response = HttpResponse::json(200, reply);
    // Assigning the list replaces the headers set by json(), so the reply carries the DNS JSON
    // content type alone.
    response.headers = {{"content-type", "application/dns-json"}};
    return response;
}

} // namespace ravo::service
