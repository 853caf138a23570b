#pragma once
// One run of the service emulator (tools/ravo-service) on loopback, with the
// certificate the test gives it, and its admin interface for faults and DNS entries.
#include "test_pki.h"

#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

namespace ravo::test {

class ServiceEmulator {
public:
    explicit ServiceEmulator(const CertificateFiles &certificate);
    ~ServiceEmulator();

    QString baseUrl() const { return _baseUrl; }
    quint16 port() const { return quint16(QUrl(_baseUrl).port()); }
    QString secureUrl() const { return _secureUrl; }

    // POST <admin>/admin/<action> with a JSON body; true on a 2xx answer.
    bool admin(const QString &action, const QJsonObject &body) const;
    void clearFaults() const;

private:
    bool curl(const QStringList &arguments) const;

    QTemporaryDir _state;
    QProcess _process;
    QString _baseUrl;
    QString _secureUrl;
    QString _adminUrl;
};

} // namespace ravo::test
