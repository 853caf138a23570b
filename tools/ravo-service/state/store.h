#pragma once

#include "state/records.h"

#include <QJsonArray>
#include <map>

namespace ravo::service {

// What system.config and system.support answer; filled from the options at start.
struct SiteConfig
{
    QString officialUrl;
    bool websiteEnabled = true;
    QString pingHost;
    QString downloadUrl1;
    QString downloadUrl2;
    QString apis;
    QString secureUrl;
    QString groupUrl;
    QString supportEmail;
    bool onlineEnabled = true;
    QString shareBaseUrl;
};

struct EmailCode
{
    QString email;
    QString code;
    int type = 0;
    QDateTime sentAt;
    int userId = 0; // who asked for a binding code
};

// All data of the emulated service. Account data changes with the flows and is what
// persistence saves; the catalogue is seeded at every start.
class Store
{
public:
    // account data
    std::map<int, User> users;
    std::map<QByteArray, Session> sessions; // by token hash
    std::map<QString, QString> udidByFingerprint;
    std::map<int, Coupon> coupons;
    std::map<int, Order> orders;
    std::map<int, Ticket> tickets;
    std::map<QString, RedeemCode> redeemCodes;
    std::map<QString, int> lastIds;

    // mailbox and confirmed resets (memory only)
    std::map<QString, EmailCode> lastCodeByEmail;
    std::map<QString, QDateTime> resetGrantUntil; // e-mail -> confirmed until

    // catalogue
    QList<NodeGroup> groups;
    std::map<int, Node> nodes;
    QList<Plan> plans;
    QList<Website> websites;
    QList<Banner> banners;
    QList<HelpEntry> helps;
    QJsonArray compareTable;
    std::optional<VersionOffer> versionOffer;
    SiteConfig site;

    int nextId(const QString &kind);

    User *user(int id);
    User *userByAccount(const QString &usernameOrEmail);
    User *userByEmail(const QString &email);
    User *userByInviteCode(const QString &code);
    Order *orderByTradeNo(const QString &tradeNo);
    const Plan *plan(int id) const;
    const Node *node(int id) const;
    bool udidKnown(const QString &udid) const;
};

} // namespace ravo::service
