/*
 * Encrypts bytes or text with a 32-byte key and reverses it. encrypt turns text into UTF-8,
 * encryptBytes pads it, runs it through ctrPass under a random IV and puts the IV in front; the
 * decrypting methods undo these steps in reverse. A step that fails gives std::nullopt, which its
 * callers pass on.
 */
#include "util/aes.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace ravo {

namespace {

constexpr int blockSize = 16;

struct CipherCtxDeleter
{
    void operator()(EVP_CIPHER_CTX *ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

// CTR is symmetric: the same pass encrypts and decrypts.
std::optional<QByteArray> ctrPass(const QByteArray &key, const QByteArray &iv, const QByteArray &input)
{
    // The cipher reads exactly 32 and 16 bytes through raw pointers and cannot check the lengths
    // itself.
    if (key.size() != 32 || iv.size() != blockSize)
        return std::nullopt;
    std::unique_ptr<EVP_CIPHER_CTX, CipherCtxDeleter> ctx(EVP_CIPHER_CTX_new());
    if (!ctx)
        return std::nullopt;
    const auto *k = reinterpret_cast<const unsigned char *>(key.constData());
    const auto *v = reinterpret_cast<const unsigned char *>(iv.constData());
    if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_ctr(), nullptr, k, v) != 1)
        return std::nullopt;
    // EVP may need a spare block in general; in CTR the output is as long as the input, and the
    // resize below cuts the rest.
    QByteArray out(input.size() + blockSize, Qt::Uninitialized);
    int written = 0;
    int tail = 0;
    auto *o = reinterpret_cast<unsigned char *>(out.data());
    if (EVP_EncryptUpdate(ctx.get(), o, &written, reinterpret_cast<const unsigned char *>(input.constData()),
                          int(input.size())) != 1
        || EVP_EncryptFinal_ex(ctx.get(), o + written, &tail) != 1)
        return std::nullopt;
    out.resize(written + tail);
    return out;
}

QByteArray pad(QByteArray data)
{
    // A full block is added when the length already fits, so there is always padding to remove: 5
    // bytes get 11 bytes of value 11, 16 bytes get 16 of value 16.
    const int count = blockSize - int(data.size() % blockSize);
    data.append(QByteArray(count, char(count)));
    return data;
}

std::optional<QByteArray> unpad(QByteArray data)
{
    if (data.isEmpty() || data.size() % blockSize != 0)
        return std::nullopt;
    const int count = static_cast<unsigned char>(data.back());
    if (count < 1 || count > blockSize)
        return std::nullopt;
    // Each padding byte must equal the count: an ending of 7, 3, 3 passes the range check with
    // count 3 but is rejected at the 7.
    for (qsizetype i = data.size() - count; i < data.size(); ++i) {
        if (static_cast<unsigned char>(data.at(i)) != count)
            return std::nullopt;
    }
    data.chop(count);
    return data;
}

} // namespace

RavoAES::RavoAES(QByteArray key) : m_key(std::move(key)) {}

const RavoAES &RavoAES::settings()
{
    static const RavoAES cipher(QByteArrayLiteral(RAVO_SETTINGS_KEY));
    return cipher;
}

std::optional<QByteArray> RavoAES::encryptBytes(const QByteArray &plain) const
{
    // CTR repeats its key stream when key and IV repeat, so each message draws a new IV.
    QByteArray iv(blockSize, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(iv.data()), blockSize) != 1)
        return std::nullopt;
    const auto cipher = ctrPass(m_key, iv, pad(plain));
    if (!cipher)
        return std::nullopt;
    return iv + *cipher;
}

std::optional<QByteArray> RavoAES::decryptBytes(const QByteArray &ivAndCipher) const
{
    if (ivAndCipher.size() < blockSize)
        return std::nullopt;
    // Exactly 16 bytes means an empty ciphertext, which unpad rejects.
    const auto plain = ctrPass(m_key, ivAndCipher.first(blockSize), ivAndCipher.sliced(blockSize));
    if (!plain)
        return std::nullopt;
    return unpad(*plain);
}

std::optional<QString> RavoAES::encrypt(const QString &text) const
{
    const auto bytes = encryptBytes(text.toUtf8());
    if (!bytes)
        return std::nullopt;
    return QString::fromLatin1(bytes->toBase64());
}

std::optional<QByteArray> RavoAES::decryptToBytes(const QString &stored) const
{
    const auto decoded = QByteArray::fromBase64Encoding(stored.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Qt's decoder accepts Base64 that lacks its trailing padding; the length test rejects it.
    if (!decoded || stored.size() % 4 != 0)
        return std::nullopt;
    return decryptBytes(*decoded);
}

std::optional<QString> RavoAES::decrypt(const QString &stored) const
{
    const auto plain = decryptToBytes(stored);
    if (!plain)
        return std::nullopt;
    // Malformed UTF-8 is replaced, not rejected.
    return QString::fromUtf8(*plain);
}

} // namespace ravo
