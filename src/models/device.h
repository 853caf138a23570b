#pragma once
// One of the user's signed-in devices, from `users.devices`.
#include <QDateTime>
#include <QJsonValue>
#include <QString>

namespace ravo::models {

class Device {
public:
    static Device fromJson(const QJsonValue &value, const QString &path = QStringLiteral("Device"));

    // sent as device_id to users.delete_device
    qint64 id() const { return m_id; }
    const QString &name() const { return m_name; }
    // 0 computer, 1 Android phone, 2 iPhone, 3 Windows computer, 4 Mac computer, 5 Chromebook
    int platform() const { return m_platform; }
    // the device making the request
    bool current() const { return m_current; }
    const QDateTime &updatedAt() const { return m_updatedAt; }

    bool operator==(const Device &) const = default;

private:
    qint64 m_id = 0;
    QString m_name;
    int m_platform = 0;
    bool m_current = false;
    QDateTime m_updatedAt;
};

} // namespace ravo::models
