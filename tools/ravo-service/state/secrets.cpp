/*
 * Generates random identifiers and codes from OpenSSL's generator and turns passwords and tokens
 * into one-way forms. The random functions all draw on randomBytes(), so each of them throws when
 * the generator fails. hashPassword() writes its parameters next to the hash, and verifyPassword()
 * reads them back to repeat the same derivation.
 */
#include "state/secrets.h"

#include <QCryptographicHash>
#include <QStringList>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <stdexcept>

namespace ravo::service::secrets {
namespace {

// Applies to new hashes only; each stored hash carries its own count, so raising this leaves
// existing passwords valid.
constexpr int kIterations = 20000;

QByteArray randomBytes(int count)
{
    // The buffer starts uninitialised, so it must not be returned unless RAND_bytes reports
    // success.
    QByteArray bytes(count, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), count) != 1)
        throw std::runtime_error("no secure random source");
    return bytes;
}

QByteArray pbkdf2(const QString &password, const QByteArray &salt, int iterations)
{
    const QByteArray utf8 = password.toUtf8();
    QByteArray out(32, Qt::Uninitialized);
    PKCS5_PBKDF2_HMAC(utf8.constData(), int(utf8.size()), reinterpret_cast<const unsigned char *>(salt.constData()),
                      int(salt.size()), iterations, EVP_sha256(), int(out.size()),
                      reinterpret_cast<unsigned char *>(out.data()));
    return out;
}

// alphabetSize must equal the number of symbols. With 10 symbols the limit is 250 and bytes 250 to
// 255 are dropped; with 32 nothing is dropped. The loop draws again whenever too few bytes
// survive.
QString randomFrom(const char *alphabet, int alphabetSize, int count)
{
    QString out;
    // Rejection sampling keeps every symbol equally likely.
    const int limit = 256 - 256 % alphabetSize;
    while (out.size() < count) {
        for (const char byte : randomBytes(count * 2)) {
            const int value = static_cast<unsigned char>(byte);
            if (value < limit && out.size() < count)
                out.append(QChar::fromLatin1(alphabet[value % alphabetSize]));
        }
    }
    return out;
}

} // namespace

QString randomHex(int bytes)
{
    return QString::fromLatin1(randomBytes(bytes).toHex());
}

QString randomDigits(int count)
{
    return randomFrom("0123456789", 10, count);
}

QString randomCode(int length)
{
    // I, O, 0 and 1 are left out because they are easily confused, which leaves exactly 32
    // symbols.
    return randomFrom("ABCDEFGHJKLMNPQRSTUVWXYZ23456789", 32, length);
}

QString hashPassword(const QString &password)
{
    const QByteArray salt = randomBytes(16);
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(kIterations)
        .arg(QString::fromLatin1(salt.toHex()), QString::fromLatin1(pbkdf2(password, salt, kIterations).toHex()));
}

// An empty stored value splits into one part and fails here, so an account with no password set
// matches no input, not even an empty one.
bool verifyPassword(const QString &password, const QString &stored)
{
    const QStringList parts = stored.split('$');
    if (parts.size() != 4 || parts[0] != QLatin1String("pbkdf2-sha256"))
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < 1)
        return false;
    const QByteArray expected = QByteArray::fromHex(parts[3].toLatin1());
    const QByteArray actual = pbkdf2(password, QByteArray::fromHex(parts[2].toLatin1()), iterations);
    // The sizes are compared first because CRYPTO_memcmp reads the same length from both buffers;
    // its running time does not reveal where they differ.
    return expected.size() == actual.size() && CRYPTO_memcmp(expected.constData(), actual.constData(), size_t(actual.size())) == 0;
}

QByteArray tokenHash(const QString &token)
{
    return QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex();
}

} // namespace ravo::service::secrets
