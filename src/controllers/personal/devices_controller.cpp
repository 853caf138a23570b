/*
 * Turns the account's devices into cards for QML, reloads them, and signs one out after a
 * confirmation. startLoad runs load and publishes it as a new operation, while load fills
 * m_devices, from which devices() builds the cards. terminate looks a device up by id,
 * confirmAndDelete asks the user, and onDeviceDeleted sends the request and drops the entry. The
 * coroutines that wait hold a QPointer, since the controller can be destroyed meanwhile.
 */
#include "controllers/personal/devices_controller.h"

#include "controllers/common/screen_load.h"
#include "rpc/user.h"
#include "superio/transport.h"
#include "util/datetime.h"
#include "util/messenger.h"
#include "util/spawn.h"

#include <QUrl>

namespace ravo {

DevicesController::DevicesController(Registry &registry, QObject *parent) : QObject(parent), m_registry(registry) {}

// Unlisted codes, such as 0 or 9, fall to the generic "computer" icon, so an unknown platform
// still gets a picture.
QString DevicesController::iconName(int platform)
{
    switch (platform) {
    case 1:
        return QStringLiteral("phone_android");
    case 2:
        return QStringLiteral("phone_iphone");
    case 3:
        return QStringLiteral("desktop_windows");
    case 4:
        return QStringLiteral("laptop_mac");
    case 5:
        return QStringLiteral("laptop_chromebook");
    default:
        return QStringLiteral("computer");
    }
}

QVariantList DevicesController::devices() const
{
    QVariantList cards;
    for (const models::Device &device : m_devices) {
        cards << QVariantMap{{QStringLiteral("id"), device.id()},
                             {QStringLiteral("name"), device.name()},
                             {QStringLiteral("icon"), iconName(device.platform())},
                             {QStringLiteral("current"), device.current()},
                             {QStringLiteral("activity"), toLocalString(device.updatedAt().toLocalTime())}};
    }
    return cards;
}

QCoro::Task<bool> DevicesController::load(bool forceRefresh)
{
    const QPointer<DevicesController> self(this);
    m_devices.clear();
    emit devicesChanged();
    // The result goes into a local first, because m_devices may be gone once the await resumes; if
    // the call throws, the list stays empty.
    QList<models::Device> fetched = co_await rpc::UserProxy(superio::dioOf(m_registry)).devices(forceRefresh);
    if (self) {
        self->m_devices = std::move(fetched);
        emit self->devicesChanged();
    }
    co_return true;
}

LoadOperation *DevicesController::startLoad(bool forceRefresh)
{
    restartLoad(m_operation, m_registry, load(forceRefresh), this);
    emit loadChanged();
    return m_operation;
}

void DevicesController::terminate(qint64 deviceId)
{
    for (const models::Device &device : m_devices) {
        if (device.id() == deviceId) {
            // The coroutine takes its device by value: the dialog may outlast this list element,
            // which a reload clears.
            spawn(confirmAndDelete(device), QStringLiteral("device removal"));
            return;
        }
    }
}

QCoro::Task<> DevicesController::confirmAndDelete(models::Device device)
{
    const QPointer<DevicesController> self(this);
    AppAlertDialog::Options options;
    options.title = QStringLiteral("刪除設備");
    options.okLabel = QStringLiteral("刪除");
    options.contentComponent = QUrl(QStringLiteral("qrc:/Ravo/qml/pages/widget/DeviceDialogBody.qml"));
    options.contentProperties = {{QStringLiteral("text"), QStringLiteral("以下設備上的帳號將被登出")},
                                 {QStringLiteral("name"), device.name()},
                                 {QStringLiteral("icon"), iconName(device.platform())}};
    const std::optional<bool> answer = co_await AppAlertDialog::show(QString(), std::move(options));
    // An empty answer and false both fail this test, so dismissing the dialog without a choice
    // deletes nothing.
    if (self && answer == true)
        self->onDeviceDeleted(device);
}

// Reads device again after the removal, so the argument must not refer to an element of m_devices;
// confirmAndDelete passes its own copy.
void DevicesController::onDeviceDeleted(const models::Device &device)
{
    spawn(rpc::UserProxy(superio::dioOf(m_registry)).deleteDevice(device.id()), QStringLiteral("users.delete_device"));
    m_devices.removeIf([id = device.id()](const models::Device &listed) { return listed.id() == id; });
    emit devicesChanged();
    Messenger::show(device.name() + QStringLiteral(" 已刪除"));
}

} // namespace ravo
