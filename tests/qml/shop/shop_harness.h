#pragma once
// The whole app for the shop screen tests, against a private service emulator, and the
// levers the tests pull: the seeded account with coupons in every state, its orders as
// the service's admin port sees them, faults, a connection state, pictures.
#include <QObject>
#include <QVariant>

#include <memory>

class QQmlEngine;

namespace ravo::testing {

class ShopHarness : public QObject
{
    Q_OBJECT
public:
    explicit ShopHarness(QObject *parent = nullptr);
    ~ShopHarness() override;

    // Starts the emulator and the app; false with a reason on stderr when it cannot.
    bool start(QQmlEngine &engine);
    // Every test file gets an engine of its own; all of them show the one app.
    void attach(QQmlEngine &engine);

    // Signs in as a seeded account and opens /home.
    Q_INVOKABLE bool signIn(const QString &account);
    // The signed-in account's orders as the admin port lists them ({planId, couponId,
    // amount, outTradeNo ...}), oldest first.
    Q_INVOKABLE QVariantList orders() const;
    // The next `times` calls of the RPC path fail with the status and the error code.
    Q_INVOKABLE bool fault(const QString &path, int status, int code, int times = 1);
    Q_INVOKABLE void clearFaults();
    // The connection service's state as the engine would report it (0 down, 2 up).
    Q_INVOKABLE void setConnectionState(int state);
    Q_INVOKABLE int connectionState() const;
    // The stored "plan_compared" flag, and forgetting it.
    Q_INVOKABLE bool planCompared() const;
    Q_INVOKABLE void forgetPlanCompared();
    // The account's "latest_coupon" (0 when absent).
    Q_INVOKABLE int latestCoupon() const;
    Q_INVOKABLE void setLatestCoupon(int id);
    Q_INVOKABLE QString environment(const QString &name) const;
    // Saves a picture of the window when RAVO_SHOTS names a folder.
    Q_INVOKABLE void shot(QObject *item, const QString &name);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace ravo::testing
