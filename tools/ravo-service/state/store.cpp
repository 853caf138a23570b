/*
 * Finds records and hands out ids over the containers that Store exposes. Users and nodes are
 * looked up by key; the other searches scan in container order and stop at the first match, which
 * for users and orders is the lowest id. A record search that misses returns nullptr. A hit points
 * into the container, so writes through it change the stored record, and the pointer is dead once
 * that element is erased.
 */
#include "state/store.h"

namespace ravo::service {

int Store::nextId(const QString &kind)
{
    // operator[] starts an unseen kind at 0, so its first id is 1.
    return ++lastIds[kind];
}

User *Store::user(int id)
{
    auto it = users.find(id);
    return it == users.end() ? nullptr : &it->second;
}

User *Store::userByAccount(const QString &usernameOrEmail)
{
    for (auto &[id, user] : users) {
        // Usernames must match exactly, while e-mails ignore case. The isEmpty test stops empty
        // input from matching an account that has no e-mail.
        if (user.username == usernameOrEmail
            || (!user.email.isEmpty() && user.email.compare(usernameOrEmail, Qt::CaseInsensitive) == 0))
            return &user;
    }
    return nullptr;
}

User *Store::userByEmail(const QString &email)
{
    for (auto &[id, user] : users) {
        if (!user.email.isEmpty() && user.email.compare(email, Qt::CaseInsensitive) == 0)
            return &user;
    }
    return nullptr;
}

User *Store::userByInviteCode(const QString &code)
{
    for (auto &[id, user] : users) {
        if (user.inviteCode == code)
            return &user;
    }
    return nullptr;
}

Order *Store::orderByTradeNo(const QString &tradeNo)
{
    for (auto &[id, order] : orders) {
        if (order.outTradeNo == tradeNo)
            return &order;
    }
    return nullptr;
}

const Plan *Store::plan(int id) const
{
    for (const Plan &plan : plans) {
        if (plan.id == id)
            return &plan;
    }
    return nullptr;
}

const Node *Store::node(int id) const
{
    auto it = nodes.find(id);
    return it == nodes.end() ? nullptr : &it->second;
}

bool Store::udidKnown(const QString &udid) const
{
    for (const auto &[fingerprint, known] : udidByFingerprint) {
        if (known == udid)
            return true;
    }
    return false;
}

} // namespace ravo::service
