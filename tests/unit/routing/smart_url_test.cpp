/*
 * Checks the user's direct and proxy rules from the editor to the two rule files and back. The
 * fixture writes files, lets a controller load them, and the tests then edit through that
 * controller. The listed rules change at once, while the files follow in the background, so
 * written() has to be awaited before a file is read. Other tests cover edit mode, and an editor
 * opened before any list was loaded.
 */
#include "controllers/settings/smart_url_controller.h"

#include "core/navigator.h"
#include "core/preferences.h"
#include "core/registry.h"
#include "services/setting_service.h"
#include "services/vpn_service.h"

#include "qt_printers.h"
#include "wait.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ravo;
using proxy::RuleStrategy;

namespace {

constexpr auto D = RuleStrategy::direct;
constexpr auto P = RuleStrategy::proxy;

struct SmartUrlTest : ::testing::Test
{
    // The controller is the last member because it needs the directory and a registry already
    // filled with the services and the navigator above it.
    Registry registry;
    SettingService &settings = *registry.put(std::make_unique<SettingService>(std::make_unique<MemoryPreferences>()));
    VpnService &vpn = *registry.put(std::make_unique<VpnService>(registry, settings));
    Navigator &navigator = *registry.put(std::make_unique<Navigator>(
        registry, std::vector<RouteDef>{{"/settings/smart_url", "SmartUrlPage", {}, {}}}, QStringLiteral("/settings/smart_url")));
    QTemporaryDir dir;
    SmartUrlController controller{registry, dir.path()};

    QString path(RuleStrategy strategy) const { return QDir(dir.path()).filePath(proxy::user_rules::fileName(strategy)); }
    // Returns void because ASSERT_TRUE leaves the function with a plain return. Opening for
    // writing only also cuts off whatever the file held before.
    void writeFile(RuleStrategy strategy, const QByteArray &content)
    {
        QFile file(path(strategy));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // The marker text tells a missing file from an empty one, so a test that expects an empty
    // result also proves that the file exists.
    QByteArray file(RuleStrategy strategy) const
    {
        QFile file(path(strategy));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }
    // Starts from these rules as the files hold them.
    void start(const QList<SmartUrl> &rules)
    {
        QStringList direct, proxied;
        for (const SmartUrl &rule : rules)
            (rule.strategy == D ? direct : proxied) << rule.domain;
        // Both files are written even when one list is empty; otherwise rules from the previous
        // row of a table would be loaded again.
        writeFile(D, proxy::user_rules::fileText(direct));
        writeFile(P, proxy::user_rules::fileText(proxied));
        test::wait(controller.load());
    }
    QList<SmartUrl> listed() { return controller.rules()->rules(); }
};

} // namespace

namespace ravo {
// GoogleTest finds this printer by argument-dependent lookup, so it has to stand in the namespace
// of SmartUrl and not in the unnamed one above.
void PrintTo(const SmartUrl &rule, std::ostream *out)
{
    *out << (rule.strategy == RuleStrategy::direct ? "direct " : "proxy ") << rule.domain.toStdString();
}
} // namespace ravo

TEST_F(SmartUrlTest, RulesKeepStrategyOrderAndTheFilesFollow)
{
    // Index -1 adds a rule, another index edits that row. Direct rules stay ahead of proxy rules:
    // when a.com at row 0 of a.com, x.com, b.com turns from direct to proxy, it leaves the first
    // group and joins the end of the second, giving x.com, b.com, a.com.
    const QList<SmartUrl> AB = {{D, "a.com"}, {P, "b.com"}};
    const struct
    {
        const char *what;
        QList<SmartUrl> before;
        int index;
        SmartUrl rule;
        QList<SmartUrl> after;
        QByteArray direct, proxied;
    } cases[] = {
        {"a proxy rule is added last", AB, -1, {P, "c.com"}, {{D, "a.com"}, {P, "b.com"}, {P, "c.com"}},
         "\"a.com\",\n", "\"b.com\",\n\"c.com\",\n"},
        {"a direct rule goes after the direct ones", AB, -1, {D, "c.com"}, {{D, "a.com"}, {D, "c.com"}, {P, "b.com"}},
         "\"a.com\",\n\"c.com\",\n", "\"b.com\",\n"},
        {"a rule that changes strategy moves to the end of the other", {{D, "a.com"}, {D, "x.com"}, {P, "b.com"}}, 0,
         {P, "a.com"}, {{D, "x.com"}, {P, "b.com"}, {P, "a.com"}}, "\"x.com\",\n", "\"b.com\",\n\"a.com\",\n"},
        {"the same strategy is changed in place", {{D, "a.com"}, {P, "b.com"}, {P, "c.com"}}, 1, {P, "d.com"},
         {{D, "a.com"}, {P, "d.com"}, {P, "c.com"}}, "\"a.com\",\n", "\"d.com\",\n\"c.com\",\n"},
        {"the last direct rule leaves an empty file", AB, 0, {P, "a.com"}, {{P, "b.com"}, {P, "a.com"}}, "",
         "\"b.com\",\n\"a.com\",\n"},
        {"one domain may be both direct and proxied", AB, -1, {D, "b.com"}, {{D, "a.com"}, {D, "b.com"}, {P, "b.com"}},
         "\"a.com\",\n\"b.com\",\n", "\"b.com\",\n"},
    };
    for (const auto &c : cases) {
        start(c.before);
        controller.modify(c.index, c.rule.strategy, c.rule.domain);
        // Checked before waiting, because the list must show the change without the files being
        // finished.
        EXPECT_EQ(listed(), c.after) << c.what;
        test::wait(controller.written());
        EXPECT_EQ(file(D), c.direct) << c.what;
        EXPECT_EQ(file(P), c.proxied) << c.what;
        // What was written lists the same way again.
        test::wait(controller.load());
        EXPECT_EQ(listed(), c.after) << c.what;
    }
}

TEST_F(SmartUrlTest, NothingChangedWritesNothing)
{
    start({{D, "a.com"}, {P, "b.com"}});
    // With the files gone after loading, any write would bring one back, so their absence at the
    // end proves that none took place.
    QFile::remove(path(D));
    QFile::remove(path(P));
    controller.modify(1, P, "b.com"); // saved unchanged
    controller.modify(2, D, "c.com"); // past the end
    EXPECT_FALSE(controller.deleteRules({5, -1}));
    // Waits even though no write is expected, so that a late one would still be noticed.
    test::wait(controller.written());
    EXPECT_FALSE(QFile::exists(path(D)));
    EXPECT_FALSE(QFile::exists(path(P)));
    EXPECT_EQ(listed(), (QList<SmartUrl>{{D, "a.com"}, {P, "b.com"}}));
}

TEST_F(SmartUrlTest, DeletingSeveralPositionsAtOnce)
{
    start({{D, "a.com"}, {D, "b.com"}, {P, "c.com"}});
    // Positions refer to the list as it was before the call: 0 is a.com and 2 is c.com. Removing
    // row 0 first must not shift the second position past its target.
    EXPECT_TRUE(controller.deleteRules({0, 2}));
    EXPECT_EQ(listed(), (QList<SmartUrl>{{D, "b.com"}}));
    test::wait(controller.written());
    EXPECT_EQ(file(D), "\"b.com\",\n");
    // Losing its last rule leaves the proxy file in place with no content.
    EXPECT_EQ(file(P), "");
}

TEST_F(SmartUrlTest, LoadingIgnoresFilesWithoutTheRuleFormat)
{
    EXPECT_FALSE(test::wait(controller.load())) << "no files: no rules";
    // The first line lacks the quotes and comma, so the well-formed second line is dropped with
    // it. The proxy file is judged separately and still loads, which is enough for load() to
    // return true.
    writeFile(D, "a.com\n\"b.com\",\n");
    writeFile(P, "\"c.com\",\n\"d.com\",\n");
    EXPECT_TRUE(test::wait(controller.load()));
    EXPECT_EQ(listed(), (QList<SmartUrl>{{P, "c.com"}, {P, "d.com"}}));
}

TEST_F(SmartUrlTest, EditModeSelectsAndTheEditorStartsFromTheRule)
{
    start({{D, "a.com"}, {P, "b.com"}, {P, "c.com"}});
    // Entering edit mode at row 1 selects that row. The toggle of 2 adds a row, and the toggle of
    // 1 takes the first one out again, so only c.com is deleted.
    controller.enterEditMode(1);
    EXPECT_TRUE(controller.editing());
    controller.toggleSelection(2);
    controller.toggleSelection(1);
    EXPECT_EQ(controller.rules()->selectedRows(), QList<int>{2});
    controller.deleteSelected();
    EXPECT_FALSE(controller.editing());
    EXPECT_EQ(listed(), (QList<SmartUrl>{{D, "a.com"}, {P, "b.com"}}));

    // The editor: the rule's strategy and domain, or proxy and nothing for a new rule.
    EXPECT_EQ(controller.editorIndex(QVariant(0)), 0);
    // Two rules are left after the deletion, so 2 is out of range. Like an absent argument it
    // becomes -1, the index for a new rule.
    EXPECT_EQ(controller.editorIndex(QVariant(2)), -1);
    EXPECT_EQ(controller.editorIndex(QVariant()), -1);
    EXPECT_EQ(controller.beginEdit(0), "a.com");
    // beginEdit returns the domain and sets the selection as well: 0 stands for direct, 1 for
    // proxy.
    EXPECT_EQ(controller.strategySelection(), 0);
    EXPECT_EQ(controller.beginEdit(-1), "");
    EXPECT_EQ(controller.strategySelection(), 1);
}

TEST_F(SmartUrlTest, AnEditorOpenedWithoutTheListAddsToTheRulesOnDisk)
{
    start({{D, "a.com"}, {P, "b.com"}});
    // This controller has not called load(). Saving must take in the rules on disk first, or
    // writing c.com would lose b.com.
    SmartUrlController fresh(registry, dir.path());
    EXPECT_EQ(fresh.beginEdit(-1), "");
    EXPECT_EQ(test::wait(fresh.save(-1, "bad domain")), SmartUrlController::invalidDomainText);
    // The strategy comes from beginEdit(-1), which chose proxy, so c.com lands behind b.com in the
    // proxy file.
    EXPECT_EQ(test::wait(fresh.save(-1, "c.com")), std::nullopt);
    test::wait(fresh.written());
    EXPECT_EQ(file(D), "\"a.com\",\n");
    EXPECT_EQ(file(P), "\"b.com\",\n\"c.com\",\n");
}
