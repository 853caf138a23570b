/*
 * Keeps the service's state in one JSON file. load() reads the file into temporary containers and
 * copies them into the Store only once everything has been read. saveNow() turns the Store into
 * text, skips it if it equals the last one, and hands it to a single worker thread that replaces
 * the file; scheduleSave() gathers changes made close together into one such save. A load() that
 * succeeds has to come first, because saveNow() does nothing until _usable is set. The write and
 * read functions come in pairs that must agree on their JSON keys.
 */
#include "state/persistence.h"

#include "state/store.h"
#include "state/time_text.h"

#include <QFile>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QSaveFile>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcState, "ravo.service.state")

namespace ravo::service {
namespace {

// Compared for equality on load, so raising it makes files saved under the old number fail to
// load.
constexpr int kFormat = 1;

// Reading throws on anything malformed; load() turns that into one clear message.
struct Reader
{
    // Only a reference, so the object must outlive the Reader. Code that keeps a Reader in a
    // variable therefore gives the object a name first.
    const QJsonObject &json;
    QString where;

    // An absent key throws, while an explicit null passes and is left to the caller's type check.
    // A user object lacking the email key gives "user: missing 'email'", which load() prefixes
    // with the file path.
    QJsonValue need(const char *key) const
    {
        const QJsonValue value = json.value(QLatin1String(key));
        if (value.isUndefined())
            throw std::runtime_error(QStringLiteral("%1: missing '%2'").arg(where, key).toStdString());
        return value;
    }
    int integer(const char *key) const
    {
        const QJsonValue value = need(key);
        if (!value.isDouble())
            throw std::runtime_error(QStringLiteral("%1: '%2' is not a number").arg(where, key).toStdString());
        return value.toInt();
    }
    // The number passes through a double, which holds whole numbers exactly up to 2^53.
    qint64 big(const char *key) const
    {
        const QJsonValue value = need(key);
        if (!value.isDouble())
            throw std::runtime_error(QStringLiteral("%1: '%2' is not a number").arg(where, key).toStdString());
        return qint64(value.toDouble());
    }
    QString text(const char *key) const
    {
        const QJsonValue value = need(key);
        if (!value.isString())
            throw std::runtime_error(QStringLiteral("%1: '%2' is not text").arg(where, key).toStdString());
        return value.toString();
    }
    QDateTime time(const char *key) const
    {
        const auto parsed = parseIso(text(key));
        if (!parsed)
            throw std::runtime_error(QStringLiteral("%1: '%2' is not a date-time").arg(where, key).toStdString());
        return *parsed;
    }
    // Bypasses need(), so an absent key is no error; null or a non-text value reaches parseIso()
    // as an empty string. Use it for fields written with isoUtcOrNull().
    std::optional<QDateTime> optionalTime(const char *key) const
    {
        return parseIso(json.value(QLatin1String(key)).toString());
    }
    QJsonArray array(const char *key) const { return need(key).toArray(); }
};

// The element type is whatever `read` returns, so one template serves users, coupons, orders and
// tickets. `kind` only names the item in error messages.
template <typename Read>
auto readMap(const QJsonArray &items, const char *kind, Read read)
{
    using T = decltype(read(std::declval<Reader>()));
    std::map<int, T> result;
    for (const QJsonValue &item : items) {
        const QJsonObject object = item.toObject();
        T value = read(Reader{object, QString::fromLatin1(kind)});
        const int id = [&] {
            // A ticket calls its id ticketId, the other types id. Because the test depends on T,
            // the branch that would not compile for T is discarded.
            if constexpr (requires { value.ticketId; })
                return value.ticketId;
            else
                return value.id;
        }();
        // If two items carry the same id, the later one in the array replaces the earlier.
        result[id] = value;
    }
    return result;
}

// Duration, quota and usage are cast to double here and come back through big().
QJsonObject writePlan(const UserPlan &plan)
{
    return {{"type", plan.type}, {"duration", double(plan.duration)}, {"dataQuota", double(plan.dataQuota)},
            {"dataUsed", double(plan.dataUsed)}, {"maxDevices", plan.maxDevices},
            {"dataNextResetAt", isoUtcOrNull(plan.dataNextResetAt)}, {"expiresAt", isoUtcOrNull(plan.expiresAt)},
            {"state", plan.state}};
}

UserPlan readPlan(const Reader &r)
{
    UserPlan plan;
    plan.type = r.integer("type");
    plan.duration = r.big("duration");
    plan.dataQuota = r.big("dataQuota");
    plan.dataUsed = r.big("dataUsed");
    plan.maxDevices = r.integer("maxDevices");
    plan.dataNextResetAt = r.optionalTime("dataNextResetAt");
    plan.expiresAt = r.optionalTime("expiresAt");
    plan.state = r.integer("state");
    return plan;
}

// Plans and devices are nested inside their user, so they have no top-level array of their own.
QJsonObject writeUser(const User &user)
{
    QJsonArray plans;
    for (const UserPlan &plan : user.plans)
        plans.append(writePlan(plan));
    QJsonArray devices;
    for (const Device &device : user.devices) {
        devices.append(QJsonObject{{"id", device.id}, {"udid", device.udid}, {"name", device.name},
                                   {"platform", device.platform}, {"updatedAt", isoUtc(device.updatedAt)}});
    }
    return {{"id", user.id}, {"username", user.username}, {"email", user.email},
            {"passwordHash", user.passwordHash}, {"inviteCode", user.inviteCode},
            {"inviterCode", user.inviterCode}, {"inviteUsers", user.inviteUsers}, {"rewards", user.rewards},
            {"createdAt", isoUtc(user.createdAt)}, {"plans", plans}, {"devices", devices}};
}

// A key newly read here through integer(), text() or time() becomes mandatory: files saved before
// that change fail to load even though kFormat still matches.
User readUser(const Reader &r)
{
    User user;
    user.id = r.integer("id");
    user.username = r.text("username");
    user.email = r.text("email");
    user.passwordHash = r.text("passwordHash");
    user.inviteCode = r.text("inviteCode");
    user.inviterCode = r.text("inviterCode");
    user.inviteUsers = r.integer("inviteUsers");
    user.rewards = r.integer("rewards");
    user.createdAt = r.time("createdAt");
    for (const QJsonValue &plan : r.array("plans"))
        user.plans.append(readPlan(Reader{plan.toObject(), "plan"}));
    for (const QJsonValue &item : r.array("devices")) {
        const QJsonObject object = item.toObject();
        const Reader d{object, "device"};
        // Device is filled by position, so these values must follow the order of its members.
        user.devices.append(Device{d.integer("id"), d.text("udid"), d.text("name"), d.integer("platform"),
                                   d.time("updatedAt")});
    }
    return user;
}

QJsonObject writeCoupon(const Coupon &c)
{
    return {{"id", c.id}, {"userId", c.userId}, {"type", c.type}, {"state", c.state}, {"title", c.title},
            {"discount", c.discount}, {"updatedAt", isoUtc(c.updatedAt)}, {"expiresAt", isoUtc(c.expiresAt)},
            {"amount", c.amount}};
}

Coupon readCoupon(const Reader &r)
{
    // Filled by position as well. The first four values are all integers, so swapping two of them
    // would still compile and mix up the fields without an error.
    return Coupon{r.integer("id"), r.integer("userId"), r.integer("type"), r.integer("state"), r.text("title"),
                  r.text("discount"), r.time("updatedAt"), r.time("expiresAt"), r.integer("amount")};
}

QJsonObject writeOrder(const Order &o)
{
    return {{"id", o.id}, {"userId", o.userId}, {"planId", o.planId}, {"type", o.type}, {"name", o.name},
            {"amount", o.amount}, {"couponId", o.couponId}, {"createdAt", isoUtc(o.createdAt)},
            {"state", o.state}, {"outTradeNo", o.outTradeNo}};
}

Order readOrder(const Reader &r)
{
    // The same rule of position holds here, with id, userId, planId and type as neighbouring
    // integers.
    return Order{r.integer("id"), r.integer("userId"), r.integer("planId"), r.integer("type"), r.text("name"),
                 r.integer("amount"), r.integer("couponId"), r.time("createdAt"), r.integer("state"),
                 r.text("outTradeNo")};
}

QJsonObject writeTicket(const Ticket &t)
{
    QJsonArray responses;
    for (const TicketResponse &response : t.responses) {
        responses.append(QJsonObject{{"id", response.id}, {"type", response.type}, {"content", response.content},
                                     {"createdAt", isoUtc(response.createdAt)}});
    }
    // The ticketId member is stored under the key "id", and readTicket() maps it back.
    return {{"id", t.ticketId}, {"userId", t.userId}, {"type", t.type}, {"title", t.title},
            {"content", t.content}, {"state", t.state}, {"createdAt", isoUtc(t.createdAt)},
            {"updatedAt", isoUtc(t.updatedAt)}, {"responses", responses}};
}

Ticket readTicket(const Reader &r)
{
    Ticket ticket;
    ticket.ticketId = r.integer("id");
    ticket.userId = r.integer("userId");
    ticket.type = r.integer("type");
    ticket.title = r.text("title");
    ticket.content = r.text("content");
    ticket.state = r.integer("state");
    ticket.createdAt = r.time("createdAt");
    ticket.updatedAt = r.time("updatedAt");
    for (const QJsonValue &item : r.array("responses")) {
        const QJsonObject object = item.toObject();
        const Reader d{object, "ticket response"};
        ticket.responses.append(TicketResponse{d.integer("id"), d.integer("type"), d.text("content"), d.time("createdAt")});
    }
    return ticket;
}

QJsonObject writeRedeem(const RedeemCode &c)
{
    return {{"code", c.code}, {"planType", c.planType}, {"days", c.days}, {"couponDiscount", c.couponDiscount},
            {"successMessage", c.successMessage}, {"uri", c.uri}, {"expiresAt", isoUtcOrNull(c.expiresAt)},
            {"unpaidOnly", c.unpaidOnly}, {"usedBy", c.usedBy}};
}

// Redeem codes are keyed by their text and not by a number, so deserialise() builds their map
// itself instead of calling readMap().
RedeemCode readRedeem(const Reader &r)
{
    RedeemCode code;
    code.code = r.text("code");
    code.planType = r.integer("planType");
    code.days = r.integer("days");
    code.couponDiscount = r.integer("couponDiscount");
    code.successMessage = r.text("successMessage");
    code.uri = r.text("uri");
    code.expiresAt = r.optionalTime("expiresAt");
    code.unpaidOnly = r.need("unpaidOnly").toBool();
    code.usedBy = r.integer("usedBy");
    return code;
}

// The same state gives the same bytes, since the maps iterate in key order and QJsonObject sorts
// its keys; saveNow() relies on this to detect that nothing changed. Plans on sale and the
// comparison table also live in the Store but are not saved, and loading leaves them alone.
QByteArray serialise(const Store &store)
{
    QJsonObject lastIds;
    for (const auto &[kind, id] : store.lastIds)
        lastIds[kind] = id;
    QJsonArray users, sessions, coupons, orders, tickets, redeemCodes;
    for (const auto &[id, user] : store.users)
        users.append(writeUser(user));
    // The map key is the token hash itself. On loading it is restored twice, as the key and as the
    // first member of Session.
    for (const auto &[hash, session] : store.sessions) {
        sessions.append(QJsonObject{{"tokenHash", QString::fromLatin1(hash)}, {"userId", session.userId},
                                    {"udid", session.udid}});
    }
    QJsonObject udids;
    for (const auto &[fingerprint, udid] : store.udidByFingerprint)
        udids[fingerprint] = udid;
    for (const auto &[id, coupon] : store.coupons)
        coupons.append(writeCoupon(coupon));
    for (const auto &[id, order] : store.orders)
        orders.append(writeOrder(order));
    for (const auto &[id, ticket] : store.tickets)
        tickets.append(writeTicket(ticket));
    for (const auto &[code, redeem] : store.redeemCodes)
        redeemCodes.append(writeRedeem(redeem));
    const QJsonObject root{{"format", kFormat}, {"lastIds", lastIds}, {"users", users}, {"sessions", sessions},
                           {"udids", udids}, {"coupons", coupons}, {"orders", orders}, {"tickets", tickets},
                           {"redeemCodes", redeemCodes}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// Almost every read here can throw, so all of them must stay above the first assignment to the
// store; a read placed between the assignments could leave old and new state mixed.
void deserialise(Store &store, const QJsonObject &root)
{
    const Reader r{root, QStringLiteral("state")};
    // Checked before the other keys, so a file with a different number gets this message and not a
    // complaint about some missing field.
    if (r.integer("format") != kFormat)
        throw std::runtime_error("unsupported state format");
    std::map<QString, int> lastIds;
    const QJsonObject ids = r.need("lastIds").toObject();
    for (auto it = ids.begin(); it != ids.end(); ++it)
        lastIds[it.key()] = it.value().toInt();
    auto users = readMap(r.array("users"), "user", readUser);
    std::map<QByteArray, Session> sessions;
    for (const QJsonValue &item : r.array("sessions")) {
        const QJsonObject object = item.toObject();
        const Reader s{object, "session"};
        const QByteArray hash = s.text("tokenHash").toLatin1();
        sessions[hash] = Session{hash, s.integer("userId"), s.text("udid")};
    }
    std::map<QString, QString> udids;
    const QJsonObject udidObject = r.need("udids").toObject();
    for (auto it = udidObject.begin(); it != udidObject.end(); ++it)
        udids[it.key()] = it.value().toString();
    auto coupons = readMap(r.array("coupons"), "coupon", readCoupon);
    auto orders = readMap(r.array("orders"), "order", readOrder);
    auto tickets = readMap(r.array("tickets"), "ticket", readTicket);
    std::map<QString, RedeemCode> redeemCodes;
    for (const QJsonValue &item : r.array("redeemCodes")) {
        const QJsonObject object = item.toObject();
        RedeemCode code = readRedeem(Reader{object, "redeem code"});
        redeemCodes[code.code] = code;
    }
    // Only a fully read file replaces anything.
    store.lastIds = lastIds;
    store.users = users;
    store.sessions = sessions;
    store.udidByFingerprint = udids;
    store.coupons = coupons;
    store.orders = orders;
    store.tickets = tickets;
    store.redeemCodes = redeemCodes;
}

} // namespace

Persistence::Persistence(Store &store, QString path, QObject *parent)
    : QObject(parent), _store(store), _path(std::move(path))
{
    // A single thread runs the writes in the order they were queued. With two, an older snapshot
    // could be committed after a newer one.
    _writer.setMaxThreadCount(1);
    // A negative timeout keeps that thread alive between saves.
    _writer.setExpiryTimeout(-1);
    _timer.setSingleShot(true);
    _timer.setInterval(100);
    connect(&_timer, &QTimer::timeout, this, &Persistence::saveNow);
}

Persistence::~Persistence()
{
    // Saves what a still pending timer would have saved, then waits for the writer to finish. This
    // reads the Store, so the Store must outlive this object.
    saveNow();
    _writer.waitForDone();
}

// There are three outcomes: no file yet returns true with *loaded false, a file that was read
// returns true with *loaded true, and a failure returns false with *problem set. A failure returns
// before _usable is set, which keeps saveNow() from replacing the file.
bool Persistence::load(bool *loaded, QString *problem)
{
    *loaded = false;
    QFile file(_path);
    if (!file.exists()) {
        _usable = true;
        return true;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *problem = QStringLiteral("cannot read %1: %2").arg(_path, file.errorString());
        return false;
    }
    QJsonParseError error;
    const QByteArray text = file.readAll();
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    // Catches text that does not parse as well as valid JSON whose top level is, say, an array.
    if (!document.isObject()) {
        *problem = QStringLiteral("%1 is not a JSON object: %2").arg(_path, error.errorString());
        return false;
    }
    try {
        deserialise(_store, document.object());
    } catch (const std::exception &failure) {
        *problem = QStringLiteral("%1: %2").arg(_path, QString::fromUtf8(failure.what()));
        return false;
    }
    // Holds the file's raw bytes, so a first save of unchanged state writes nothing. A file with
    // different spacing does not match the output of serialise() and is rewritten at the next
    // save.
    _lastWritten = text;
    _usable = true;
    *loaded = true;
    return true;
}

void Persistence::scheduleSave()
{
    // A running timer is not restarted: changes at 0, 40 and 90 ms share one save at about 100 ms.
    // Restarting it on each change would let a steady stream of changes postpone the save without
    // end.
    if (!_timer.isActive())
        _timer.start();
}

void Persistence::saveNow()
{
    // A direct call, such as the one from the destructor, takes over any save the timer still had
    // pending.
    _timer.stop();
    if (!_usable)
        return; // never overwrite a file that could not be read
    // Built on the calling thread; the worker gets its own copies of path and text and does not
    // touch the Store, which therefore needs no lock for saving.
    const QByteArray text = serialise(_store);
    if (text == _lastWritten)
        return;
    // Recorded when the write is queued, so a second call with the same state does not queue it
    // again while the writer is busy.
    _lastWritten = text;
    _writer.start([path = _path, text] {
        // QSaveFile writes to a temporary file and renames it in commit(), so an interrupted save
        // leaves the previous file whole.
        QSaveFile file(path);
        // The order matters: permissions are narrowed to the owner before commit(), so the new
        // content does not appear under its final name with wider access. The first step that
        // fails skips the rest, and without a commit() the temporary file is discarded.
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()
            || !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner) || !file.commit())
            qCWarning(lcState).noquote() << "cannot save" << path << ":" << file.errorString();
    });
}

} // namespace ravo::service
