#pragma once
// The purchase sheet of one plan: the coupon row and the amount to pay, following the
// shop's coupon choice. It lives as long as the sheet.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

namespace ravo {

class PlansController;

class PurchaseSheet : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the shop")
    Q_PROPERTY(QString couponText READ couponText NOTIFY changed)
    // 0 normal, 1 the error colour (a coupon chosen), 2 disabled (none usable)
    Q_PROPERTY(int couponTone READ couponTone NOTIFY changed)
    Q_PROPERTY(QString payText READ payText NOTIFY changed)
public:
    PurchaseSheet(PlansController &plans, qint64 planId, QObject *parent = nullptr);

    QString couponText() const;
    int couponTone() const;
    QString payText() const;

    // The coupon row: the choice of coupons.
    Q_INVOKABLE void chooseCoupon();
    // "支付": closes the sheet and buys with the chosen coupon.
    Q_INVOKABLE void pay();

signals:
    void changed();

private:
    QPointer<PlansController> m_plans;
    qint64 m_planId;
};

} // namespace ravo
