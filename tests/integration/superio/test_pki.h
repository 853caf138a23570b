#pragma once
// Certificates for the transport's tests, made with the openssl tool in a temporary
// folder: a test CA with a server certificate it issued, and a self-signed one.
#include <QSslCertificate>
#include <QString>
#include <QTemporaryDir>

namespace ravo::test {

struct CertificateFiles {
    QString certificate;
    QString key;
};

class TestPki {
public:
    // Names the CA-issued and the self-signed certificates are valid for (the CA-issued one
    // also for localhost).
    static constexpr const char *secureHost = "api.ravo.test";
    static constexpr const char *serviceHost = "service.ravo.test";

    TestPki();

    const CertificateFiles &issued() const { return _issued; }     // by the test CA
    const CertificateFiles &selfSigned() const { return _selfSigned; }
    QSslCertificate ca() const;
    // Lower-case hex SHA-1 of a certificate's DER form.
    static QString fingerprint(const QString &certificateFile);

    QString dir() const { return _dir.path(); }

private:
    QTemporaryDir _dir;
    CertificateFiles _issued;
    CertificateFiles _selfSigned;
};

} // namespace ravo::test
