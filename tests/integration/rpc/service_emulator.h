#pragma once
// Runs tools/ravo-service on loopback for the duration of a test suite and speaks its
// plain-HTTP admin interface (faults, codes, version offers).
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

namespace ravo::testing {

class ServiceEmulator {
public:
    // Starts the emulator; throws std::runtime_error when it does not come up.
    ServiceEmulator();
    ~ServiceEmulator();

    const QString &baseUrl() const { return _baseUrl; }
    const QUrl &secureUrl() const { return _secureUrl; }

    // POST (or DELETE with an empty body) to the admin interface; returns the JSON answer
    // and throws when the emulator refuses.
    QJsonObject admin(const QByteArray &method, const QString &path, const QJsonObject &body = {});
    QJsonObject adminGet(const QString &pathAndQuery);

    // Makes the next requests to `apiPath` fail as described (see the emulator's faults).
    void fault(const QString &apiPath, const QJsonObject &fault);
    void clearFaults();

private:
    QTemporaryDir _stateDir;
    QProcess _process;
    QString _baseUrl;
    QUrl _secureUrl;
    QString _adminUrl;
};

} // namespace ravo::testing
