/*
 * Runs InviterCodeForm::validate over a table of codes: an accepted code gives an empty string, a
 * refused one the single message. Spaces and a trailing line break are refused, not trimmed.
 */
#include "controllers/account/inviter_code_form.h"

#include <gtest/gtest.h>

using ravo::InviterCodeForm;

TEST(InviterCode, AcceptsSixOrMoreAsciiLettersAndDigitsOnly)
{
    const QString refused = QStringLiteral("請輸入有效的邀請碼");
    const struct
    {
        const char *code;
        bool valid;
    } cases[] = {
        {"DEMO01", true},   {"demo01", true},    {"A1B2C3D4E5F6G7H8", true}, {"ABC12", false},
        {"", false},        {"DEMO-01", false},  {"DEMO 01", false},         {" DEMO01", false},
        {"DEMO01\n", false}, {"ＤＥＭＯ０１", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(InviterCodeForm::validate(QString::fromUtf8(c.code)), c.valid ? QString() : refused) << c.code;
    }
}
