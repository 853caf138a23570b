#pragma once

#include "net/http_message.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace ravo::service {

// A fault that tests set through the admin interface for a path (or a path prefix
// ending in '*'): a delay, an HTTP error status with a JSON-RPC, HTML or empty body,
// or a dropped connection; optionally only for the next `times` requests.
struct Fault
{
    QString path;
    int delayMs = 0;
    int status = 0;
    QString body = QStringLiteral("json"); // json | html | empty
    int code = 0;                          // JSON-RPC error code, default -status
    QString message;
    bool drop = false;
    int times = -1; // -1: until cleared

    bool matches(const QByteArray &requestPath) const;
    HttpResponse response() const;
    static std::optional<Fault> fromJson(const QJsonObject &json, QString *problem);
};

class FaultInjector
{
public:
    void add(const Fault &fault) { _faults.append(fault); }
    void clear() { _faults.clear(); }
    int count() const { return int(_faults.size()); }

    // The first fault for this path, counting one use of it.
    std::optional<Fault> take(const QByteArray &path);

private:
    QList<Fault> _faults;
};

} // namespace ravo::service
