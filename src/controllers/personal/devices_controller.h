#pragma once
// Behind the device list (/personal/devices): the devices signed in to the account, and
// signing one of them out ("刪除").
#include "controllers/common/load_operation.h"
#include "models/device.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

namespace ravo {

class Registry;

class DevicesController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("bound to the /personal/devices route")
    // Cards: id, name, icon, current, activity (the last-activity text).
    Q_PROPERTY(QVariantList devices READ devices NOTIFY devicesChanged)
    Q_PROPERTY(ravo::LoadOperation *operation READ operation NOTIFY loadChanged)
public:
    explicit DevicesController(Registry &registry, QObject *parent = nullptr);

    const QList<models::Device> &list() const { return m_devices; }
    QVariantList devices() const;
    LoadOperation *operation() const { return m_operation; }

    // Empties the list, then fills it from the service.
    QCoro::Task<bool> load(bool forceRefresh);
    Q_INVOKABLE ravo::LoadOperation *startLoad(bool forceRefresh);
    // "刪除" on a card: asks first; only a confirmation signs the device out.
    Q_INVOKABLE void terminate(qint64 deviceId);
    // Signs the device out without waiting for the service and drops it from the list at
    // once; a refusal is not reported (the device comes back on the next load).
    void onDeviceDeleted(const models::Device &device);

    // The Material icon of a platform code (see models::Device::platform).
    static QString iconName(int platform);

signals:
    void devicesChanged();
    void loadChanged();

private:
    QCoro::Task<> confirmAndDelete(models::Device device);

    Registry &m_registry;
    QList<models::Device> m_devices;
    QPointer<LoadOperation> m_operation;
};

} // namespace ravo
