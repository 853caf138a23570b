#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace ravo::service {

// Plan-type codes shared by plans, user plans and nodes.
enum PlanType { kFree = 0, kPro = 1, kPremium = 2, kDataPack = 3, kTrial = 4, kLite = 5 };
enum OrderState { kOrderNew = 0, kOrderPaying = 1, kOrderPaid = 2, kOrderCancelled = 3, kOrderRefunded = 4 };
enum CouponState { kCouponUnused = 0, kCouponUsed = 1, kCouponExpired = 2, kCouponInvalid = 3 };
enum TicketState { kTicketOpen = 0, kTicketAnswered = 1, kTicketClosed = 2 };

constexpr qint64 kGiB = 1024LL * 1024 * 1024;

// ---- account data (changes at run time, persisted with --persist) ----

struct UserPlan
{
    int type = kFree;
    qint64 duration = 0; // seconds, -1 unlimited
    qint64 dataQuota = 0; // bytes, 0 = no limit
    qint64 dataUsed = 0;
    int maxDevices = 1;
    std::optional<QDateTime> dataNextResetAt;
    std::optional<QDateTime> expiresAt;
    int state = 0; // 0 in force, 2 ended

    bool inForce(const QDateTime &at) const;
    bool dataExceeded() const { return dataQuota > 0 && dataUsed >= dataQuota; }
    QJsonObject toApi() const;
};

struct Device
{
    int id = 0;
    QString udid;
    QString name;
    int platform = 0;
    QDateTime updatedAt;
};

struct User
{
    int id = 0;
    QString username;
    QString email;
    QString passwordHash; // empty: no password set
    QString inviteCode;
    QString inviterCode;
    QList<UserPlan> plans; // newest first; the current plan is the first in force
    QList<Device> devices;
    int inviteUsers = 0;
    int rewards = 0;
    QDateTime createdAt;

    bool passwordSet() const { return !passwordHash.isEmpty(); }
    const UserPlan *currentPlan(const QDateTime &at) const;
    int level(const QDateTime &at) const;
    QJsonObject profileApi(const QDateTime &at) const;
};

struct Session
{
    QByteArray tokenHash;
    int userId = 0;
    QString udid;
};

struct DeviceIdentity
{
    QString fingerprint;
    QString udid;
};

struct Coupon
{
    int id = 0;
    int userId = 0;
    int type = 0; // 0 amount off, 1 share of the price
    int state = kCouponUnused;
    QString title;
    QString discount;
    QDateTime updatedAt;
    QDateTime expiresAt;
    int amount = 0; // minimum order amount

    int discountFor(int price, const QDateTime &at) const; // 0 when not usable
    QJsonObject toApi() const;
};

struct Order
{
    int id = 0;
    int userId = 0;
    int planId = 0;
    int type = 1; // 1 plan purchase
    QString name;
    int amount = 0;
    int couponId = 0;
    QDateTime createdAt;
    int state = kOrderPaying;
    QString outTradeNo;

    QJsonObject toApi() const;
};

struct TicketResponse
{
    int id = 0;
    int type = 0; // 0 user, 1 support
    QString content;
    QDateTime createdAt;

    QJsonObject toApi() const;
};

struct Ticket
{
    int ticketId = 0;
    int userId = 0;
    int type = 0;
    QString title;
    QString content;
    int state = kTicketOpen;
    QDateTime createdAt;
    QDateTime updatedAt;
    QList<TicketResponse> responses;

    QJsonObject toApi() const;
};

struct RedeemCode
{
    QString code;
    int planType = kPro; // grants days of this plan type...
    int days = 0;
    int couponDiscount = 0; // ...or a fixed coupon of this many hundredths
    QString successMessage;
    QString uri;
    std::optional<QDateTime> expiresAt;
    bool unpaidOnly = false;
    int usedBy = 0;
};

// ---- catalogue (seeded at every start) ----

struct Node
{
    int id = 0;
    int type = 0;
    QString name;
    QString group;
    QString region;
    int nodeId = 0;
    QString address;
    int port = 0;
    QString features;
    QString icon; // asset name, empty = no icon
    int isNew = 0;
    int planType = 0;
    bool allowPing = true;
    bool probed = true; // false: listed with port 0, no latency probe

    QJsonObject toApi(const QString &assetBase) const;
};

struct NodeGroup
{
    QString name;
    QList<int> nodeIds;
};

struct Plan
{
    int id = 0;
    int type = kPro;
    QString name;
    int dataQuotaGb = 0;
    int maxDevices = 1;
    int validity = 30;
    int price = 0;
    int listPrice = 0;
    std::optional<QString> label;
    bool recommended = false;
    QString paymentType; // "h5" or "qr"
    QString paymentChannel;

    QJsonObject toApi() const;
};

struct Website
{
    int id = 0;
    QString name;
    QList<int> nodes;
    QString image;
    QString uri;
};

struct Banner
{
    int id = 0;
    QString image;
    QString uri;
};

struct HelpEntry
{
    QString question;
    QString answer;
};

struct VersionOffer
{
    QString name;
    QString notes;
    QString uri;
    int type = 0;
    bool force = false;
};

} // namespace ravo::service
