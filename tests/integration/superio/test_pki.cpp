/*
 * Makes throwaway keys and certificates by running the openssl command-line tool. The constructor
 * does all the generating, with the CA made before it signs, and then records the paths; the other
 * methods read the PEM files back on demand. The paths are good only while the object lives,
 * because its temporary folder is removed with it.
 */
#include "test_pki.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>

#include <stdexcept>

namespace ravo::test {

namespace {

// Blocks for up to 30 seconds. A program that cannot start, a timeout and a non-zero exit code all
// end in the same exception.
void openssl(const QString &dir, const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(dir);
    process.start(QStringLiteral("openssl"), arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        throw std::runtime_error("openssl failed: " + process.readAllStandardError().toStdString());
}

QSslCertificate load(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + file.toStdString());
    return QSslCertificate(f.readAll(), QSsl::Pem);
}

} // namespace

TestPki::TestPki()
{
    const QString d = _dir.path();
    // -nodes leaves the private keys unencrypted, so openssl asks for no passphrase.
    const QStringList ec = {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                            QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    const QString names = QStringLiteral("subjectAltName=DNS:%1,DNS:%2,DNS:localhost").arg(secureHost, serviceHost);

    openssl(d, QStringList{"req", "-x509"} + ec
                   + QStringList{"-keyout", "ca.key", "-out", "ca.crt", "-days", "2", "-subj", "/CN=Ravo Test CA",
                                 "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                                 "keyUsage=critical,keyCertSign,cRLSign"});
    openssl(d, QStringList{"req"} + ec
                   + QStringList{"-keyout", "issued.key", "-out", "issued.csr", "-subj",
                                 QStringLiteral("/CN=%1").arg(secureHost)});
    // x509 -req does not copy extensions from the request by default, so the host names go in
    // through a file, closed and thereby flushed before openssl reads it.
    QFile extensions(d + "/issued.ext");
    extensions.open(QIODevice::WriteOnly);
    extensions.write(names.toUtf8() + "\nextendedKeyUsage=serverAuth\n");
    extensions.close();
    openssl(d, {"x509", "-req", "-in", "issued.csr", "-CA", "ca.crt", "-CAkey", "ca.key", "-CAcreateserial",
                "-out", "issued.crt", "-days", "2", "-extfile", "issued.ext"});
    openssl(d, QStringList{"req", "-x509"} + ec
                   + QStringList{"-keyout", "self.key", "-out", "self.crt", "-days", "2", "-subj",
                                 "/CN=ravo-service", "-addext", "subjectAltName=DNS:ravo-service"});
    _issued = {d + "/issued.crt", d + "/issued.key"};
    _selfSigned = {d + "/self.crt", d + "/self.key"};
}

QSslCertificate TestPki::ca() const
{
    return load(_dir.path() + "/ca.crt");
}

// Hashing the DER bytes keeps the result independent of line breaks in the PEM text.
QString TestPki::fingerprint(const QString &certificateFile)
{
    return QString::fromLatin1(QCryptographicHash::hash(load(certificateFile).toDer(), QCryptographicHash::Sha1).toHex());
}

} // namespace ravo::test
