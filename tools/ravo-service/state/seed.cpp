/*
 * Fills a Store with the fixed catalogue and, for a fresh state, with demo accounts and their
 * history. The helpers in the unnamed namespace each build one record and put it in the store, and
 * the two public functions are mostly tables of calls to them. seedCatalogue() has to run before
 * seedAccounts(), because seeded orders copy their name and price from catalogue plans. Dates are
 * set relative to the current time, so the demo looks equally recent whenever it is seeded.
 */
#include "state/seed.h"

#include "state/accounts.h"
#include "state/secrets.h"
#include "state/time_text.h"

namespace ravo::service {
namespace {

// One row of the node tables in seedCatalogue(). The rows are filled by position, so reordering or
// inserting a field here means changing every row as well.
struct NodeSeed
{
    int id;
    int type;
    const char *name;
    const char *region;
    const char *features;
    const char *icon;
    int isNew;
    int planType;
    bool allowPing;
    bool probed;
};

// Seed ids must be unique across all groups, since store.nodes is keyed by id and a repeat would
// replace the earlier node.
void addGroup(Store &store, const QString &name, std::initializer_list<NodeSeed> seeds)
{
    NodeGroup group{name, {}};
    for (const NodeSeed &seed : seeds) {
        Node node;
        node.id = seed.id;
        node.type = seed.type;
        node.name = QString::fromUtf8(seed.name);
        node.group = name;
        node.region = QString::fromUtf8(seed.region);
        // A second number, distinct from id: seed 7 gets nodeId 1007. The group list below holds
        // the plain id, the key of store.nodes.
        node.nodeId = 1000 + seed.id;
        node.features = QString::fromUtf8(seed.features);
        node.icon = QString::fromUtf8(seed.icon);
        node.isNew = seed.isNew;
        node.planType = seed.planType;
        node.allowPing = seed.allowPing;
        node.probed = seed.probed;
        store.nodes[node.id] = node;
        group.nodeIds.append(node.id);
    }
    store.groups.append(group);
}

// Prices are in hundredths, so 990 stands for 9.90. A quotaGb of 0 marks a plan without a data
// limit.
void addPlan(Store &store, int id, int type, const char *name, int quotaGb, int devices, int validity, int price,
             int listPrice, const char *label, bool recommended, const char *paymentType, const char *channel)
{
    Plan plan;
    plan.id = id;
    plan.type = type;
    plan.name = QString::fromUtf8(name);
    plan.dataQuotaGb = quotaGb;
    plan.maxDevices = devices;
    plan.validity = validity;
    plan.price = price;
    plan.listPrice = listPrice;
    // A null label leaves the optional empty, which Plan::toApi() sends as null rather than as an
    // empty string.
    if (label)
        plan.label = QString::fromUtf8(label);
    plan.recommended = recommended;
    plan.paymentType = QString::fromLatin1(paymentType);
    plan.paymentChannel = QString::fromLatin1(channel);
    store.plans.append(plan);
}

// State and expiry are set independently, so the caller must keep them consistent: an ended plan
// takes state 2 and a negative expiresInDays. Usage equal to the quota, such as 300 of 300 GiB,
// makes dataExceeded() true while the plan stays in force.
UserPlan userPlan(int type, int days, qint64 quotaGb, qint64 usedBytes, int devices, int state, int expiresInDays)
{
    const QDateTime at = now();
    UserPlan plan;
    plan.type = type;
    plan.duration = qint64(days) * 86400;
    plan.dataQuota = quotaGb * kGiB;
    plan.dataUsed = usedBytes;
    plan.maxDevices = devices;
    plan.state = state;
    plan.expiresAt = at.addDays(expiresInDays);
    // Only plans with a quota get a reset date, and it never falls after the expiry: 60 days left
    // gives a reset in 12 days, 5 days left would give 5.
    if (quotaGb > 0)
        plan.dataNextResetAt = at.addDays(std::min(expiresInDays, 12));
    return plan;
}

// Pass the plans newest first, because currentPlan() takes the first one in force. The returned
// reference is to the user createUser() made, so changes made through it reach the stored account.
User &seedUser(Accounts &accounts, const char *email, const char *inviteCode, const QList<UserPlan> &plans)
{
    User &user = accounts.createUser();
    user.email = QString::fromLatin1(email);
    user.inviteCode = QString::fromLatin1(inviteCode);
    // Each account hashes the same demo password separately, so each gets its own salt and a
    // different stored value.
    user.passwordHash = secrets::hashPassword(QStringLiteral(RAVO_SERVICE_DEMO_PASSWORD));
    user.createdAt = now().addDays(-120);
    user.plans = plans;
    return user;
}

void addDevice(Store &store, User &user, const char *name, int platform, int daysAgo)
{
    // The udid is random, 32 hex digits, and therefore differs with every seeding.
    const QString udid = secrets::randomHex(16);
    // The map from fingerprint to udid gets an entry too, so the seeded device is known there as
    // well as in the user's list.
    store.udidByFingerprint.emplace(QStringLiteral("seed-") + udid, udid);
    Device device{store.nextId("device"), udid, QString::fromUtf8(name), platform, now().addDays(-daysAgo)};
    user.devices.append(device);
}

// The discount is text whose meaning depends on type: hundredths to take off for type 0, the
// percentage still to pay for type 1. A negative expiresInSeconds makes a coupon that is past its
// date whatever its state says.
void addCoupon(Store &store, int userId, int type, int state, const char *title, const char *discount, int amount,
               qint64 expiresInSeconds, int updatedDaysAgo)
{
    Coupon coupon;
    coupon.id = store.nextId("coupon");
    coupon.userId = userId;
    coupon.type = type;
    coupon.state = state;
    coupon.title = QString::fromUtf8(title);
    coupon.discount = QString::fromLatin1(discount);
    coupon.amount = amount;
    coupon.expiresAt = now().addSecs(expiresInSeconds);
    coupon.updatedAt = now().addDays(-updatedDaysAgo);
    store.coupons[coupon.id] = coupon;
}

// planId must name a plan already in the catalogue, because the result of the lookup is used
// directly. Name and price are copied, so the order keeps them even if the plan changes later.
void addOrder(Store &store, int userId, int planId, int state, int daysAgo, const char *tradeNo)
{
    const Plan *plan = store.plan(planId);
    Order order;
    order.id = store.nextId("order");
    order.userId = userId;
    order.planId = planId;
    order.name = plan->name;
    order.amount = plan->price;
    order.state = state;
    order.createdAt = now().addDays(-daysAgo);
    order.outTradeNo = QString::fromLatin1(tradeNo);
    store.orders[order.id] = order;
}

// Each response is a pair of author and text, where author 0 is the user and 1 is support; list
// them in the order they were written.
void addTicket(Store &store, int userId, int type, int state, const char *title, const char *content,
               std::initializer_list<std::pair<int, const char *>> responses, int daysAgo)
{
    Ticket ticket;
    ticket.ticketId = store.nextId("ticket");
    ticket.userId = userId;
    ticket.type = type;
    ticket.state = state;
    ticket.title = QString::fromUtf8(title);
    ticket.content = QString::fromUtf8(content);
    ticket.createdAt = now().addDays(-daysAgo);
    // Replies are spaced an hour apart, starting one hour after the ticket. A ticket from 6 days
    // ago with two replies was therefore last updated 6 days ago plus 2 hours.
    int hour = 1;
    for (const auto &[author, text] : responses) {
        ticket.responses.append(
            TicketResponse{store.nextId("ticket_resp"), author, QString::fromUtf8(text), ticket.createdAt.addSecs(3600 * hour++)});
    }
    ticket.updatedAt = ticket.responses.isEmpty() ? ticket.createdAt : ticket.responses.last().createdAt;
    store.tickets[ticket.ticketId] = ticket;
}

// A code gives either days of a plan or a coupon, so one of days and couponDiscount is 0. Codes
// are the map key, and adding the same one again replaces the first.
void addRedeemCode(Store &store, const char *code, int planType, int days, int couponDiscount, const char *message,
                   const char *uri, std::optional<int> expiresInDays, bool unpaidOnly, int usedBy = 0)
{
    RedeemCode redeem;
    redeem.code = QString::fromLatin1(code);
    redeem.planType = planType;
    redeem.days = days;
    redeem.couponDiscount = couponDiscount;
    redeem.successMessage = QString::fromUtf8(message);
    redeem.uri = QString::fromLatin1(uri);
    // No value means the code does not expire, while -1 dates its expiry to yesterday.
    if (expiresInDays)
        redeem.expiresAt = now().addDays(*expiresInDays);
    redeem.unpaidOnly = unpaidOnly;
    redeem.usedBy = usedBy;
    store.redeemCodes[redeem.code] = redeem;
}

} // namespace

void seedCatalogue(Store &store)
{
    //              id type name          region    features                icon  new plan ping probed
    addGroup(store, QStringLiteral("亞洲"),
             {{1, 0, "香港 01", "香港", "流媒體 | 低延遲", "hk", 0, 0, true, true},
              {2, 0, "台灣 01", "台灣", "遊戲加速", "tw", 1, 0, true, true},
              {3, 1, "日本 PRO", "日本", "Netflix | ChatGPT", "jp", 0, 0, true, true},
              {4, 2, "新加坡 高速", "新加坡", "高速 | 4K", "sg", 1, 0, true, true}});
    // Node 6 has ping turned off. Node 7 has no icon and is not probed, so its JSON carries a null
    // iconUri and port 0.
    addGroup(store, QStringLiteral("歐美"),
             {{5, 3, "美國 PREMIUM", "美國", "高速 | 專線", "us", 0, 0, true, true},
              {6, 1, "德國 PRO", "德國", "穩定", "de", 0, 0, false, true},
              {7, 0, "英國 01", "英國", "BBC iPlayer", "", 0, 0, true, false}});
    // The only node tied to a plan type: kTrial, where the others have 0.
    addGroup(store, QStringLiteral("試用"),
             {{8, 0, "試用線路", "香港", "試用專屬", "kr", 0, kTrial, true, true}});

    // List prices are the monthly list price times the number of months: 1290 * 3 = 3870 and 1290
    // * 12 = 15480. Keep that ratio when changing a monthly price, or the savings shown against it
    // stop making sense.
    addPlan(store, 1, kLite, "LITE 月付", 0, 2, 30, 990, 1290, "入門", false, "h5", "alipay");
    addPlan(store, 2, kLite, "LITE 季付", 0, 2, 90, 2690, 3870, nullptr, false, "qr", "wechatpay");
    addPlan(store, 3, kLite, "LITE 年付", 0, 2, 365, 8990, 15480, "最划算", false, "h5", "unionpay");
    // PRO and PREMIUM follow the same list price rule, 2590 * 3 = 7770 and 3890 * 3 = 11670. Their
    // quotas are 100 and 300 GB, where LITE has none.
    addPlan(store, 4, kPro, "PRO 月付", 100, 3, 30, 1990, 2590, "熱門", true, "h5", "alipay");
    addPlan(store, 5, kPro, "PRO 季付", 100, 3, 90, 5490, 7770, "熱門 推薦", true, "qr", "wechatpay");
    addPlan(store, 6, kPro, "PRO 年付", 100, 3, 365, 17990, 31080, "最划算 送3個月", false, "h5", "alipay");
    addPlan(store, 7, kPremium, "PREMIUM 月付", 300, 5, 30, 2990, 3890, nullptr, false, "h5", "wechatpay");
    addPlan(store, 8, kPremium, "PREMIUM 季付", 300, 5, 90, 7990, 11670, "推薦", true, "qr", "alipay");
    addPlan(store, 9, kPremium, "PREMIUM 年付", 300, 5, 365, 26990, 46680, "尊享", false, "qr", "unionpay");

    // Rows: feature, then the LITE, PRO and PREMIUM marks ("0" = not included).
    store.compareTable = QJsonArray{
        QJsonArray{QStringLiteral("普通線路"), 1, 1, 1},
        QJsonArray{QStringLiteral("PRO線路"), 0, 1, 1},
        QJsonArray{QStringLiteral("高速線路"), 0, 1, 1},
        QJsonArray{QStringLiteral("PREMIUM專線"), 0, 0, 1},
        QJsonArray{QStringLiteral("多設備同時在線"), 1, 1, 1},
        QJsonArray{QStringLiteral("專屬客服"), 0, 0, 1},
    };

    store.helps = {
        {QStringLiteral("連線失敗怎麼辦？"), QStringLiteral("請先切換其他線路重試；若仍失敗，可在「支援服務」中使用「網路檢測」，並將結果通過「問題反饋」告訴我們。")},
        {QStringLiteral("智能模式和全局模式有什麼區別？"), QStringLiteral("智能模式只讓需要加速的網站經過線路，其餘網站直連；全局模式讓所有流量經過線路。")},
        {QStringLiteral("一個帳號可以在幾台設備上使用？"), QStringLiteral("取決於您的套餐，可在「帳戶信息」-「套餐」中查看可用設備數量。")},
        {QStringLiteral("付款後套餐沒有生效？"), QStringLiteral("請在「訂單」中確認訂單狀態；若已扣款但顯示支付中，請提交問題反饋並附上訂單號碼。")},
    };
    store.banners = {
        {1, QStringLiteral("summer"), QStringLiteral("ravo:///plans")},
        {2, QStringLiteral("invite"), QStringLiteral("ravo:///share")},
        {3, QStringLiteral("news"), QStringLiteral("https://ravo.example/news")},
    };
    // The inner lists hold node ids from the groups above, not the 1000-based nodeId, so removing
    // a node means checking these too.
    store.websites = {
        {1, QStringLiteral("YouTube"), {1, 4}, QStringLiteral("youtube"), QStringLiteral("https://www.youtube.com")},
        {2, QStringLiteral("Netflix"), {3, 5}, QStringLiteral("netflix"), QStringLiteral("https://www.netflix.com")},
        {3, QStringLiteral("Google"), {1, 2}, QStringLiteral("google"), QStringLiteral("https://www.google.com")},
        {4, QStringLiteral("BBC iPlayer"), {7}, QStringLiteral("bbc"), QStringLiteral("https://www.bbc.co.uk/iplayer")},
    };
}

// The order of the seedUser() calls matters, as the account numbers in the comments below follow
// it. The demo reference is still read after the other accounts are created, so creating a user
// must not move existing ones.
void seedAccounts(Accounts &accounts)
{
    Store &store = accounts.store();
    constexpr qint64 hour = 3600;
    constexpr qint64 day = 24 * hour;

    // 10000001: a PRO subscriber with a history of everything.
    User &demo = seedUser(accounts, "demo@ravo.test", "DEMO01",
                          {userPlan(kPro, 90, 100, 30 * kGiB, 3, 0, 60), userPlan(kTrial, 3, 2, kGiB, 1, 2, -100)});
    // Three devices fill the PRO plan's limit of 3.
    addDevice(store, demo, "MacBook Pro", 4, 1);
    addDevice(store, demo, "Windows PC", 3, 5);
    addDevice(store, demo, "iPhone 15", 2, 12);
    // Needs an order of at least 2990: plan 4 at 1990 gets nothing off, while plan 7 at 2990 drops
    // by 1050 to 1940.
    addCoupon(store, demo.id, 0, kCouponUnused, "滿29減10.5", "1050", 2990, 30 * day, 3);
    addCoupon(store, demo.id, 1, kCouponUnused, "限時85折", "85", 0, 3 * hour, 2);
    // Only 9 percent is left to pay: on 1990 the discount is floor(1810.9) = 1810, leaving 180.
    addCoupon(store, demo.id, 1, kCouponUnused, "0.9折體驗券", "9", 0, 25 * hour, 2);
    // Worth more than the dearest plan at 26990, so discountFor() caps it and the order comes to
    // zero.
    addCoupon(store, demo.id, 0, kCouponUnused, "無門檻999元券", "99900", 0, 10 * day, 1);
    // Still marked unused although its date passed a day ago; discountFor() returns 0 because of
    // the date alone.
    addCoupon(store, demo.id, 0, kCouponUnused, "過期未用券", "500", 0, -day, 20);
    // The reverse case: the date is 40 days ahead, but the used state already rules the coupon
    // out.
    addCoupon(store, demo.id, 0, kCouponUsed, "新年立減20", "2000", 5000, 40 * day, 8);
    addCoupon(store, demo.id, 1, kCouponExpired, "週年8折", "80", 3000, -10 * day, 30);
    addCoupon(store, demo.id, 0, kCouponInvalid, "活動已結束", "300", 0, 5 * day, 15);
    // One order for each OrderState value.
    addOrder(store, demo.id, 4, kOrderNew, 20, "RV202401010001");
    // The ticket about a missing plan below quotes this trade number, so change both together.
    addOrder(store, demo.id, 5, kOrderPaid, 30, "RV202402020002");
    addOrder(store, demo.id, 8, kOrderPaying, 1, "RV202403030003");
    addOrder(store, demo.id, 1, kOrderCancelled, 50, "RV202404040004");
    addOrder(store, demo.id, 7, kOrderRefunded, 70, "RV202405050005");
    // Without replies, updatedAt equals createdAt.
    addTicket(store, demo.id, 1, kTicketOpen, "香港線路晚上很慢", "晚上八點後香港 01 速度明顯變慢，請協助檢查。", {}, 1);
    addTicket(store, demo.id, 2, kTicketAnswered, "付款後套餐未生效", "已經用支付寶付款，但套餐還沒更新。",
              {{0, "訂單號碼是 RV202402020002"}, {1, "您好，訂單已確認並生效，請重新整理套餐頁面。"}}, 6);
    addTicket(store, demo.id, 0, kTicketClosed, "如何修改綁定的電郵？", "想換一個電郵。",
              {{1, "目前綁定後暫不支持修改，如有需要請提供帳號資訊。"}, {0, "了解，謝謝。"}}, 20);
    demo.inviteUsers = 3;
    demo.rewards = 21;

    // 10000002: a trial that has run out, no e-mail.
    User &expired = seedUser(accounts, "", "TRIAL2", {userPlan(kTrial, 3, 2, 0, 1, 2, -2)});
    addDevice(store, expired, "Chromebook", 5, 3);

    // 10000003: PREMIUM with its high-speed data used up.
    seedUser(accounts, "premium@ravo.test", "PREM03", {userPlan(kPremium, 365, 300, 300 * kGiB, 5, 0, 200)});

    // 10000004: LITE, bound to the demo user's invitation.
    User &lite = seedUser(accounts, "lite@ravo.test", "LITE04", {userPlan(kLite, 30, 0, 0, 2, 0, 20)});
    // Links the account to the demo user by invite code; the demo user's count of 3 invited users
    // is a set figure and not derived from such links.
    lite.inviterCode = demo.inviteCode;
    addOrder(store, lite.id, 1, kOrderPaid, 10, "RV202406060006");

    addRedeemCode(store, "RAVO30DAYS", kPro, 30, 0, "已獲得30天PRO會員", "/personal/plans", std::nullopt, false);
    // With 0 days this code grants a coupon of 8.88 instead, and it lapses in 30 days.
    addRedeemCode(store, "RAVOGIFT88", kPro, 0, 888, "", "", 30, false);
    // The one code with unpaidOnly set.
    addRedeemCode(store, "NEWUSER7", kPro, 7, 0, "新用戶禮包已到帳", "", std::nullopt, true);
    // Already taken by the demo user, which usedBy records as a user id; 0 there means unused.
    addRedeemCode(store, "USEDCODE1", kPro, 30, 0, "", "", std::nullopt, false, demo.id);
    addRedeemCode(store, "OLDCODE01", kPro, 30, 0, "", "", -1, false);
}

} // namespace ravo::service
