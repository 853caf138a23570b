/*
 * Holds the rule editor, the rule file format and the PAC server to one idea of a valid domain.
 * The first test sends the same text through the editor's check and through a rule file into the
 * PAC reader, and expects the same verdict. The second fixes how file content turns into a list of
 * domains and back.
 */
#include "controllers/settings/smart_url_controller.h"
#include "core/registry.h"
#include "proxy/server/pac_script.h"
#include "proxy/user_rules.h"

#include "qt_printers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ravo;
using namespace ravo::proxy;

TEST(UserRules, WhatTheEditorAcceptsIsWhatThePacServerReads)
{
    Registry registry;
    QTemporaryDir dir;
    SmartUrlController editor(registry, dir.path());
    // Ports, paths, queries and several punctuation marks are accepted, so an entry may be more
    // than a bare host name. Empty text, blanks, quotes, commas, backslashes, brackets and
    // non-ASCII letters are refused.
    const struct
    {
        QString text;
        bool accepted;
    } cases[] = {
        {"google.com", true},
        {"a-b_c~d:8443/p?q=1&r=2#f@x.example", true},
        {"10.1.2.3", true},
        {"", false},
        {"a b.com", false},
        {"a\"b.com", false},
        {"a,b.com", false},
        {"a'b.com", false},
        {"a\\b.com", false},
        {"a];x.com", false},
        {"中文.com", false},
        {"é.com", false},
        {"a\tb", false},
    };
    for (const auto &c : cases) {
        // validateDomain returns the message to show, so an empty result means accepted.
        EXPECT_EQ(editor.validateDomain(c.text).isEmpty(), c.accepted) << c.text.toStdString();
        if (!c.accepted) {
            EXPECT_EQ(editor.validateDomain(c.text), QStringLiteral("請輸入有效域名"));
        }
        // The same text written to a rule file reaches the PAC file exactly when accepted.
        const QByteArray read = ruleListText(user_rules::fileText({c.text}));
        // A refused text leaves nothing in the reader's output. If you widen one check, widen the
        // other too, or this comparison fails.
        EXPECT_EQ(!read.isEmpty(), c.accepted) << c.text.toStdString();
    }
}

TEST(UserRules, FilesAsTheEditorListsThem)
{
    const struct
    {
        QByteArray content;
        QStringList domains;
    } cases[] = {
        {"\"a.com\",\n\"b.org\",\n", {"a.com", "b.org"}},
        {"\"a.com\",\r\n\r\n\"b.org\",", {"a.com", "b.org"}},
        // Without quote-comma on the first line the whole file is ignored.
        {"a.com\n\"b.org\",\n", {}},
        {"\n\"b.org\",\n", {}},
        {"", {}},
        // A line that is no domain is left out, as the PAC server leaves it out.
        {"\"a.com\",\n\"c d\",\n\"x\"];alert(1);//\",\n\"e.net\",\n", {"a.com", "e.net"}},
    };
    // Windows line ends, blank lines after the first and a missing final line break are tolerated.
    // In the last row the two bad lines are skipped singly, and e.net after them is still found.
    for (const auto &c : cases)
        EXPECT_EQ(user_rules::domainsOf(c.content), c.domains) << c.content.toStdString();

    EXPECT_EQ(user_rules::fileText({"a.com", "b.org"}), "\"a.com\",\n\"b.org\",\n");
    EXPECT_EQ(user_rules::fileText({}), "");
    // The number in the name equals the editor's selection for that strategy. Existing rule files
    // are found by these names.
    EXPECT_EQ(user_rules::fileName(RuleStrategy::direct), "user_gfw_0.txt");
    EXPECT_EQ(user_rules::fileName(RuleStrategy::proxy), "user_gfw_1.txt");
}
