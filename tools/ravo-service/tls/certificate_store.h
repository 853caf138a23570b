#pragma once

#include <QSslCertificate>
#include <QSslKey>
#include <QString>

namespace ravo::service {

struct ServerIdentity
{
    QSslCertificate certificate;
    QSslKey key;

    QString sha1Hex() const; // 40 lower-case hex digits of the DER certificate's SHA-1
};

// Creates and loads the emulator's self-signed certificate.
class CertificateStore
{
public:
    // A fresh self-signed certificate for `serverName` (and 127.0.0.1), P-256 key.
    static ServerIdentity generate(const QString &serverName);

    // Loads cert.pem / key.pem from `folder`, creating them on first use.
    static ServerIdentity loadOrCreate(const QString &folder, const QString &serverName);

    // Loads the given PEM files; throws std::runtime_error with a readable reason.
    static ServerIdentity load(const QString &certificateFile, const QString &keyFile);
};

} // namespace ravo::service
