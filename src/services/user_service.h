#pragma once
// The signed-in user's profile and plans. The profile survives restarts in the settings;
// the plan in force is kept as storage text under the user-scoped "current_plan" so that
// access checks work before this run has fetched the plans.
#include "models/user_plan.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>

#include <memory>
#include <optional>

namespace ravo {

class RavoDio;
class Registry;
class SettingService;
namespace models {
struct UserProfile;
}

class UserService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString username READ username NOTIFY profileChanged)
    Q_PROPERTY(QString email READ email NOTIFY profileChanged)
    Q_PROPERTY(bool passwordSet READ passwordSet NOTIFY profileChanged)
    Q_PROPERTY(QString inviteCode READ inviteCode NOTIFY profileChanged)
    Q_PROPERTY(QString inviterCode READ inviterCode NOTIFY profileChanged)
    Q_PROPERTY(int level READ level NOTIFY profileChanged)
    Q_PROPERTY(int planCount READ planCount NOTIFY plansChanged)
public:
    // Loads the profile from the settings; plans start empty.
    static std::unique_ptr<UserService> create(SettingService &settings, RavoDio &dio);

    QString username() const { return m_username; }
    QString email() const { return m_email; }
    bool passwordSet() const { return m_passwordSet; }
    bool isPasswordSet() const { return m_passwordSet; }
    QString inviteCode() const { return m_inviteCode; }
    QString inviterCode() const { return m_inviterCode; }
    int level() const { return m_level; }
    const QList<models::UserPlan> &plans() const { return m_plans; }
    int planCount() const { return int(m_plans.size()); }

    // Sets the members the profile carries and saves all six settings.
    void update(const models::UserProfile &profile);
    // Forgets the profile and the plans (a different account is about to sign in).
    void reset();
    // users.info, then update; failures reach the caller.
    QCoro::Task<bool> updateInfo();
    // users.plans, then keeps the stored current plan in step with the one in force.
    QCoro::Task<bool> updatePlans(bool forceRefresh = true);

    // The first plan in force (state 0), if any.
    std::optional<models::UserPlan> currentPlan() const;
    // currentPlan, or the plan stored at the last fetch when none is known in this run.
    std::optional<models::UserPlan> currentPlanWithCache() const;
    // Removes the signed-in user's stored plan (at sign-out).
    QCoro::Task<> forgetStoredPlan();

    // Coupons newer than the last one shown: remembers the highest id and offers them in
    // a dialog whose "查看" opens the coupons screen.
    QCoro::Task<> checkCoupons(Registry &registry);
    // Height of the coupon list in that dialog for `count` cards.
    static int couponListHeight(int count);

signals:
    void profileChanged();
    void plansChanged();

private:
    UserService(SettingService &settings, RavoDio &dio);
    void save();

    SettingService &m_settings;
    RavoDio &m_dio;
    QString m_username;
    QString m_email;
    bool m_passwordSet = false;
    QString m_inviteCode;
    QString m_inviterCode;
    int m_level = -1;
    QList<models::UserPlan> m_plans;
};

} // namespace ravo
