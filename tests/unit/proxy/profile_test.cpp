/*
 * Checks how a profile text is parsed, how its validity counts down and which command-line
 * arguments are made from it. The helpers build a text from the inside out: b64 encodes a single
 * piece, mainPart joins the six colon-separated fields, and profileText encodes the whole body and
 * puts the scheme in front. Profile::parse gives an empty result for a broken text instead of
 * throwing, so each test asserts the result before reading its fields.
 */
#include "proxy/profile.h"

#include <QThread>
#include <gtest/gtest.h>

using ravo::proxy::Profile;

namespace {

// With urlSafe off, the text has the standard alphabet and keeps its "=" padding, so the two forms
// differ in both respects. Base64 is plain ASCII, which makes the Latin-1 conversion lossless.
QString b64(const QByteArray &bytes, bool urlSafe = true)
{
    return QString::fromLatin1(bytes.toBase64(urlSafe ? QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals
                                                      : QByteArray::Base64Encoding));
}

// A profile text as the service writes it: Base64 (URL-safe, no padding) of
// "host:port:protocol:method:obfs:base64(password)/?query".
QString profileText(const QByteArray &body)
{
    return QStringLiteral("ssr://") + b64(body);
}

// The password is encoded on its own because its bytes could contain ":" or "/", which separate
// the parts of the body. The URL-safe alphabet has neither character.
QByteArray mainPart(const QByteArray &password = "secret")
{
    return "203.0.113.7:8443:auth_aes128_md5:aes-256-cfb:tls1.2_ticket_auth:" + b64(password).toLatin1();
}

// No padding makes a Base64 text whose length leaves a remainder of 1.
QString impossibleLength(QString text)
{
    // Each character carries 6 bits, so a single one left over cannot make a byte. At most three
    // characters are added before the length fits.
    while (text.size() % 4 != 1)
        text.append(u'A');
    return text;
}

} // namespace

// The port stays text as written. protoparam and obfsparam are Base64 inside the query, so
// "12345:abc" keeps its colon; duration is a plain number of seconds.
TEST(Profile, ParsesEveryFieldAndTheQuery)
{
    const QByteArray query = "/?protoparam=" + b64("12345:abc").toLatin1() + "&obfsparam=" + b64("cdn.example.com").toLatin1()
                             + "&remarks=" + b64("node").toLatin1() + "&duration=3600";
    const auto profile = Profile::parse(profileText(mainPart() + query));
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->server, "203.0.113.7");
    EXPECT_EQ(profile->port, "8443");
    EXPECT_EQ(profile->protocol, "auth_aes128_md5");
    EXPECT_EQ(profile->method, "aes-256-cfb");
    EXPECT_EQ(profile->obfs, "tls1.2_ticket_auth");
    EXPECT_EQ(profile->password, "secret");
    EXPECT_EQ(profile->protoparam, "12345:abc");
    EXPECT_EQ(profile->obfsparam, "cdn.example.com");
    EXPECT_EQ(profile->validitySeconds, 3600);
    EXPECT_EQ(profile->duration(), 3600);
}

TEST(Profile, LenientBase64AcceptsBothAlphabetsAndMissingPadding)
{
    // Bytes chosen so that their Base64 has "-"/"_" in one alphabet and "+"/"/" in the other.
    const QByteArray password("\xfb\xff\xbe\xe9", 4);
    // Inside the body the password reads "-_--6Q" in both rounds. The loop changes only the outer
    // encoding, once URL-safe without padding and once standard with it.
    const QByteArray body = mainPart(password) + "/?";
    for (bool urlSafe : {true, false}) {
        const QString text = QStringLiteral("ssr://") + b64(body, urlSafe);
        const auto profile = Profile::parse(text);
        ASSERT_TRUE(profile) << text.toStdString();
        EXPECT_EQ(profile->password, QString::fromLatin1(password));
    }
    // A body whose Base64 length leaves a remainder of 2 is padded with "==".
    QByteArray shortBody = "h:1:o:m:p:" + b64("pw").toLatin1() + "/?";
    // The filler lands in the query, after the six fields, and so leaves them intact. The body
    // starts with 15 bytes, which encode to 20 characters; one "x" makes it 16 bytes and 22
    // characters, a remainder of 2.
    while (b64(shortBody).size() % 4 != 2)
        shortBody.append('x');
    const QString unpadded = b64(shortBody);
    ASSERT_FALSE(unpadded.endsWith(u'='));
    EXPECT_TRUE(Profile::parse(QStringLiteral("ssr://") + unpadded));
}

// The byte 0xE9 alone is not valid UTF-8. Read as Latin-1 it becomes one character, so two bytes
// give a password of length 2.
TEST(Profile, BytesBecomeCharactersOfTheSameCode)
{
    const auto profile = Profile::parse(profileText(mainPart(QByteArray("p\xe9", 2)) + "/?"));
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->password, QString(QStringLiteral("p") + QChar(0xe9)));
    EXPECT_EQ(profile->password.size(), 2);
}

// The "/?" is there even with no query behind it. Without a duration validitySeconds is 0 while
// duration() gives -1, which keeps "no limit given" apart from "run out", reported as 0.
TEST(Profile, DefaultsWhenTheQueryIsSilent)
{
    const auto profile = Profile::parse(profileText(mainPart() + "/?"));
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->protoparam, "");
    EXPECT_EQ(profile->obfsparam, "");
    EXPECT_EQ(profile->validitySeconds, 0);
    EXPECT_EQ(profile->duration(), -1);
}

// Percent escapes are resolved before the value is used: %33%30 becomes "30" and then the number
// 30.
TEST(Profile, QueryValuesAreFormDecoded)
{
    const auto profile = Profile::parse(profileText(mainPart() + "/?duration=%33%30&obfsparam=" + b64("a b").toLatin1()));
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->validitySeconds, 30);
    EXPECT_EQ(profile->obfsparam, "a b");
}

// Each row breaks one rule and must give an empty result. The field count has to be exactly six,
// and a bad value in the query rejects the whole profile instead of falling back to the default.
TEST(Profile, RejectsBrokenProfiles)
{
    const struct
    {
        const char *name;
        QString text;
    } cases[] = {
        {"wrong scheme", QStringLiteral("ss://") + b64(mainPart() + "/?")},
        {"no scheme", b64(mainPart() + "/?")},
        {"empty", QString()},
        {"body not base64", QStringLiteral("ssr://%%%%")},
        {"base64 of impossible length", QStringLiteral("ssr://") + impossibleLength(b64(mainPart() + "/?"))},
        {"no slash", profileText(mainPart())},
        {"second slash", profileText(mainPart() + "/?x=1/2")},
        {"five fields", profileText("h:1:o:m:" + b64("pw").toLatin1() + "/?")},
        {"seven fields", profileText("h:1:o:m:p:x:" + b64("pw").toLatin1() + "/?")},
        {"password not base64", profileText("h:1:o:m:p:*!/?")},
        {"duration not a number", profileText(mainPart() + "/?duration=30s")},
        {"protoparam not base64", profileText(mainPart() + "/?protoparam=*!")},
        {"broken percent escape", profileText(mainPart() + "/?duration=%3")},
    };
    for (const auto &c : cases)
        EXPECT_FALSE(Profile::parse(c.text)) << c.name;
}

// The sleep runs a little past the one second of validity. The countdown has to stop at 0, because
// -1 already means that there is no limit.
TEST(Profile, DurationCountsDownAndStopsAtZero)
{
    const auto profile = Profile::parse(profileText(mainPart() + "/?duration=1"));
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->duration(), 1);
    QThread::msleep(1100);
    EXPECT_EQ(profile->duration(), 0);

    // A negative duration still parses, but counts as no limit.
    const auto negative = Profile::parse(profileText(mainPart() + "/?duration=-5"));
    ASSERT_TRUE(negative);
    EXPECT_EQ(negative->duration(), -1);
}

// The profile has no protoparam, yet "-G" is still followed by an empty argument. Leaving it out
// would make the next option its value.
TEST(Profile, LocalClientArguments)
{
    const auto profile = Profile::parse(profileText(mainPart() + "/?obfsparam=" + b64("cdn").toLatin1()));
    ASSERT_TRUE(profile);
    const QStringList expected{"-s", "203.0.113.7", "-p", "8443", "-k", "secret", "-m", "aes-256-cfb",
                               "-O", "auth_aes128_md5", "-G", "", "-o", "tls1.2_ticket_auth", "-g", "cdn"};
    EXPECT_EQ(ravo::proxy::localClientArguments(*profile), expected);
}
