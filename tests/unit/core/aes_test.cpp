/*
 * Checks the text encryption for settings: values survive a round trip, each call uses a fresh IV,
 * and damaged input gives no value. The stored form is Base64 of the IV followed by the
 * ciphertext.
 */
#include "util/aes.h"

#include <gtest/gtest.h>
#include "wait.h"

using ravo::RavoAES;

TEST(RavoAES, EmptyTextIsIvPlusOnePaddingBlock)
{
    const auto stored = RavoAES::settings().encrypt(QString());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->size(), 44); // Base64 of 16 IV bytes + 16 bytes of padding
    // An empty text comes back as a present, empty value, which differs from the absent value of a
    // failed decrypt.
    EXPECT_EQ(RavoAES::settings().decrypt(*stored), QString());
}

TEST(RavoAES, FreshIvEveryTimeAndRoundTrip)
{
    const QString text = QStringLiteral("token 令牌 ✓");
    const auto a = RavoAES::settings().encrypt(text);
    const auto b = RavoAES::settings().encrypt(text);
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
    EXPECT_EQ(RavoAES::settings().decrypt(*a), text);
    EXPECT_EQ(RavoAES::settings().decrypt(*b), text);
}

TEST(RavoAES, OtherKeyCannotReadValue)
{
    const auto stored = RavoAES::settings().encrypt(QStringLiteral("secret"));
    const RavoAES other(QByteArrayLiteral("ffffffffffffffffffffffffffffffff"));
    ASSERT_TRUE(stored);
    // Passes for an absent value and for garbage alike, as a wrong key can by chance leave valid
    // padding.
    EXPECT_NE(other.decrypt(*stored), QStringLiteral("secret"));
}

TEST(RavoAES, BadStoredTextsReadAsAbsent)
{
    const auto good = *RavoAES::settings().encrypt(QStringLiteral("abc"));
    // The cut text has 42 of 44 characters, which hold 31 bytes and no whole second block.
    const QString cases[] = {
        QStringLiteral("not base64 !!"),
        QByteArray(15, 'x').toBase64(),           // shorter than an IV
        good.left(good.size() - 2),               // padding cut off
        QByteArray(16, 'i').toBase64(),           // IV but no ciphertext
        QByteArray(32, 'z').toBase64(),           // ciphertext with bad PKCS#7 padding (almost surely)
    };
    for (const QString &stored : cases)
        EXPECT_FALSE(RavoAES::settings().decrypt(stored)) << stored.toStdString();
}
