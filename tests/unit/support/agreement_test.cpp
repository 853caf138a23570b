// The agreements' asset format: what is accepted, what is refused, and the two we ship.
#include "controllers/support/agreement_controller.h"

#include <QFile>
#include <gtest/gtest.h>

using ravo::AgreementController;
using ravo::AgreementUnreadable;

TEST(Agreement, ReadsTheSectionsInOrder)
{
    // Empty content in the second section is accepted, and so is an empty list, which gives no
    // sections instead of throwing.
    const auto sections = AgreementController::parse(
        R"([{"title":"一、服務內容","content":"加密連線"},{"title":"二、帳號","content":""}])");
    ASSERT_EQ(sections.size(), 2);
    EXPECT_EQ(sections[0].title, QStringLiteral("一、服務內容"));
    EXPECT_EQ(sections[0].content, QStringLiteral("加密連線"));
    EXPECT_EQ(sections[1].title, QStringLiteral("二、帳號"));
    EXPECT_TRUE(AgreementController::parse("[]").isEmpty());
}

TEST(Agreement, RefusesWhatIsNotAListOfTexts)
{
    // Each entry breaks one rule: no JSON at all, an object instead of a list, a missing content,
    // a number as title, a list item that is no object, and a list that is never closed.
    const char *broken[] = {
        "",
        "{\"title\":\"a\",\"content\":\"b\"}",
        "[{\"title\":\"a\"}]",
        "[{\"title\":1,\"content\":\"b\"}]",
        "[\"a\"]",
        "[{\"title\":\"a\",\"content\":\"b\"}",
    };
    for (const char *text : broken)
        EXPECT_THROW(AgreementController::parse(text), AgreementUnreadable) << text;
}

TEST(Agreement, TheShippedAgreementsRead)
{
    for (const char *name : {"protocol-service.json", "protocol-private.json"}) {
        QFile file(QStringLiteral(RAVO_TEST_SOURCE_DIR "/assets/text/") + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        const auto sections = AgreementController::parse(file.readAll());
        EXPECT_GE(sections.size(), 5) << name;
        for (const auto &section : sections) {
            // parse() lets empty text through, so the shipped files are checked for it here;
            // trimming makes text of nothing but spaces fail too.
            EXPECT_FALSE(section.title.trimmed().isEmpty()) << name;
            EXPECT_FALSE(section.content.trimmed().isEmpty()) << name;
        }
    }
}
