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
    qint64 id() const { return _id; }
    const QString &name() const { return _name; }
    // 0 computer, 1 Android phone, 2 iPhone, 3 Windows computer, 4 Mac computer, 5 Chromebook
    int platform() const { return _platform; }
    // the device making the request
    bool current() const { return _current; }
    const QDateTime &updatedAt() const { return _updatedAt; }

    bool operator==(const Device &) const = default;

private:
    qint64 _id = 0;
    QString _name;
    int _platform = 0;
    bool _current = false;
    QDateTime _updatedAt;
};

} // namespace ravo::models
