/*
 * Provides the TLS certificate and private key, either read from PEM files or generated with
 * OpenSSL and converted to Qt types. loadOrCreate picks the route: it loads an existing pair, or
 * calls generate and writes the result for the next start. Failures surface as std::runtime_error,
 * and the OpenSSL objects are held in Owned pointers so that they are freed when check throws
 * halfway through.
 */
#include "tls/certificate_store.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <memory>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <stdexcept>

namespace ravo::service {
namespace {

// The free function is a template argument and the deleter a captureless lambda type, so no
// deleter has to be passed to the constructor.
template <typename T, void (*Free)(T *)>
using Owned = std::unique_ptr<T, decltype([](T *p) { Free(p); })>;

void check(bool ok, const char *what)
{
    if (!ok)
        throw std::runtime_error(std::string("certificate generation failed: ") + what);
}

QByteArray bioText(BIO *bio)
{
    char *data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    // BIO_get_mem_data only exposes the BIO's own buffer. The QByteArray copies it, so the text
    // outlives the BIO.
    return QByteArray(data, length);
}

void addExtension(X509 *certificate, int nid, const char *value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The certificate is passed as both issuer and subject because it is self-signed.
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    Owned<X509_EXTENSION, X509_EXTENSION_free> extension(
        X509V3_EXT_conf_nid(nullptr, &context, nid, value));
    // X509_add_ext stores a copy, so the Owned pointer still has to free the extension. Position
    // -1 appends.
    check(extension && X509_add_ext(certificate, extension.get(), -1) == 1, "extension");
}

void writePrivateFile(const QString &path, const QByteArray &data, QFile::Permissions permissions)
{
    // QSaveFile writes to a temporary file and renames it on commit. Permissions are set before
    // that, so the key never appears under its final name with wider access, and a failed write
    // leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size()
        || !file.setPermissions(permissions) || !file.commit())
        throw std::runtime_error("cannot write " + path.toStdString());
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

} // namespace

QString ServerIdentity::sha1Hex() const
{
    return QString::fromLatin1(certificate.digest(QCryptographicHash::Sha1).toHex());
}

ServerIdentity CertificateStore::generate(const QString &serverName)
{
    Owned<EVP_PKEY, EVP_PKEY_free> key(EVP_EC_gen("P-256"));
    check(bool(key), "key");

    Owned<X509, X509_free> certificate(X509_new());
    check(bool(certificate), "x509");
    // The field counts from zero: 2 means X.509 v3, the version that allows the extensions added
    // below.
    X509_set_version(certificate.get(), 2);
    unsigned char serial[16];
    check(RAND_bytes(serial, sizeof serial) == 1, "serial");
    // Clearing the top bit keeps the serial within 16 bytes. A first byte of 0xff becomes 0x7f;
    // left alone, the DER integer would need a leading zero byte to stay positive.
    serial[0] &= 0x7f;
    Owned<BIGNUM, BN_free> serialNumber(BN_bin2bn(serial, sizeof serial, nullptr));
    BN_to_ASN1_INTEGER(serialNumber.get(), X509_get_serialNumber(certificate.get()));
    // Starting a day in the past lets clients whose clock runs somewhat behind accept a new
    // certificate. The end is 3650 days ahead, leap days not counted.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -24 * 3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 10L * 365 * 24 * 3600);
    X509_set_pubkey(certificate.get(), key.get());

    const QByteArray name = serverName.toUtf8();
    X509_NAME *subject = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(subject, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char *>("RavoVPN service emulator"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char *>(name.constData()), -1, -1, 0);
    // The name is copied, so this must follow both subject entries. Issuer and subject have to be
    // equal in a self-signed certificate.
    X509_set_issuer_name(certificate.get(), subject);
    const QByteArray altNames = "DNS:" + name + ",IP:127.0.0.1";
    addExtension(certificate.get(), NID_subject_alt_name, altNames.constData());
    addExtension(certificate.get(), NID_basic_constraints, "critical,CA:FALSE");
    addExtension(certificate.get(), NID_ext_key_usage, "serverAuth");
    // The signature covers all fields and extensions, so it comes last. X509_sign returns the
    // signature's length, hence the test for > 0 rather than == 1.
    check(X509_sign(certificate.get(), key.get(), EVP_sha256()) > 0, "sign");

    Owned<BIO, BIO_free_all> certificatePem(BIO_new(BIO_s_mem()));
    Owned<BIO, BIO_free_all> keyPem(BIO_new(BIO_s_mem()));
    check(PEM_write_bio_X509(certificatePem.get(), certificate.get()) == 1, "certificate pem");
    check(PEM_write_bio_PrivateKey(keyPem.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1,
          "key pem");

    ServerIdentity identity;
    identity.certificate = QSslCertificate(bioText(certificatePem.get()), QSsl::Pem);
    identity.key = QSslKey(bioText(keyPem.get()), QSsl::Ec, QSsl::Pem);
    // Qt's constructors report unusable PEM through a null object instead of throwing.
    check(!identity.certificate.isNull() && !identity.key.isNull(), "qt import");
    return identity;
}

ServerIdentity CertificateStore::loadOrCreate(const QString &folder, const QString &serverName)
{
    const QString certificateFile = QDir(folder).filePath("cert.pem");
    const QString keyFile = QDir(folder).filePath("key.pem");
    // Both files are needed, since a key only works with its own certificate; if one is missing, a
    // new pair replaces whatever is there. When both exist, serverName is not consulted, so a
    // changed name has no effect on a stored certificate.
    if (QFile::exists(certificateFile) && QFile::exists(keyFile))
        return load(certificateFile, keyFile);
    if (!QDir().mkpath(folder))
        throw std::runtime_error("cannot create state folder " + folder.toStdString());
    ServerIdentity identity = generate(serverName);
    // With neither file present before, a stop between the two writes leaves only the key, and the
    // next start generates a new pair.
    writePrivateFile(keyFile, identity.key.toPem(), QFile::ReadOwner | QFile::WriteOwner);
    writePrivateFile(certificateFile, identity.certificate.toPem(),
                     QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return identity;
}

ServerIdentity CertificateStore::load(const QString &certificateFile, const QString &keyFile)
{
    ServerIdentity identity;
    identity.certificate = QSslCertificate(readFile(certificateFile), QSsl::Pem);
    if (identity.certificate.isNull())
        throw std::runtime_error("not a PEM certificate: " + certificateFile.toStdString());
    const QByteArray keyPem = readFile(keyFile);
    // QSslKey must be told the algorithm and yields a null key when it is wrong, so each is tried
    // in turn. EC is what generate produces.
    for (QSsl::KeyAlgorithm algorithm : {QSsl::Ec, QSsl::Rsa}) {
        identity.key = QSslKey(keyPem, algorithm, QSsl::Pem);
        if (!identity.key.isNull())
            return identity;
    }
    throw std::runtime_error("not a PEM EC or RSA private key: " + keyFile.toStdString());
}

} // namespace ravo::service
