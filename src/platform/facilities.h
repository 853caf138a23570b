#pragma once
// Platform facilities the host registers before it hands its window to App. Each is
// found in the registry by its interface name; tests register fakes.
#include "util/app_info.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QUrl>

namespace ravo {


class DeviceInfo : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // Throws std::runtime_error when the system does not tell.
    virtual QCoro::Task<DeviceDetails> read() = 0;
};


class PackageInfo : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QCoro::Task<PackageDetails> read() = 0;
};

class StandardFolders : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QString applicationSupport() const = 0;
    virtual QString temporary() const = 0;
    // Where the preferences store lives.
    virtual QString preferencesFile() const = 0;
};

class UrlLauncher : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QCoro::Task<bool> canLaunch(QUrl url) = 0;
    virtual QCoro::Task<bool> launch(QUrl url) = 0;
};

class Clipboard : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void setText(const QString &text) = 0;
    virtual QString text() const = 0;
};

} // namespace ravo
