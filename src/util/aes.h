#pragma once
// AES-256-CTR with PKCS#7 padding. Stored text: standard Base64 of a fresh 16-byte IV
// followed by the ciphertext.
#include <QByteArray>
#include <QString>

#include <optional>

namespace ravo {

class RavoAES
{
public:
    // key: 32 bytes (the UTF-8 bytes of a 32-character hex text).
    explicit RavoAES(QByteArray key);

    // The settings cipher, keyed by the build option RAVO_SETTINGS_KEY.
    static const RavoAES &settings();

    std::optional<QString> encrypt(const QString &text) const;
    std::optional<QString> decrypt(const QString &stored) const;
    // decrypt() before the bytes become text, for callers that check them.
    std::optional<QByteArray> decryptToBytes(const QString &stored) const;

    // Byte-level forms for callers with their own framing.
    std::optional<QByteArray> encryptBytes(const QByteArray &plain) const;
    std::optional<QByteArray> decryptBytes(const QByteArray &ivAndCipher) const;

private:
    QByteArray m_key;
};

} // namespace ravo
