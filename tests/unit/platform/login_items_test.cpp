// The start-at-login entries as files: written, read back by the tools that check them,
// removed; a folder that cannot be written leaves the switch off.
#include "platform/login_items.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ravo;

namespace {

// A file that cannot be opened reads as an empty string, so the contains checks on it fail instead
// of crashing.
QString read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// What the desktop runs: the Exec line as desktop-file-validate and a shell would split it.
TEST(LoginItemsTest, TheAutostartEntryRunsTheProgramAtLoginAndGoesAgain)
{
    QTemporaryDir home;
    // The space, the dollar sign and the percent sign each need their own treatment in an Exec
    // line: quotes around the path, a backslash before $ and a doubled %.
    const QString program = QStringLiteral("/opt/Ravo VPN/$HOME/100%/RavoVPN");
    // The config folder does not exist yet, so enabling the entry has to create it along with
    // autostart.
    XdgAutostartEntry entry(program, home.filePath("config"));
    EXPECT_EQ(entry.path(), home.filePath("config/autostart/com.ravo.vpn.desktop"));
    EXPECT_FALSE(entry.isEnabled()) << "off by default";

    ASSERT_TRUE(entry.setEnabled(true));
    EXPECT_TRUE(entry.isEnabled());
    const QString text = read(entry.path());
    EXPECT_TRUE(text.contains(QStringLiteral("Exec=\"/opt/Ravo VPN/\\$HOME/100%%/RavoVPN\" --autostart\n"))) << text.toStdString();
    // TryExec holds a plain path, so nothing in it is quoted or escaped.
    EXPECT_TRUE(text.contains(QStringLiteral("TryExec=/opt/Ravo VPN/$HOME/100%/RavoVPN\n")));
    QProcess validate;
    validate.start(QStringLiteral("desktop-file-validate"), {entry.path()});
    // Also false when desktop-file-validate is not installed, so the test needs that tool.
    ASSERT_TRUE(validate.waitForFinished(10000));
    EXPECT_EQ(validate.exitCode(), 0) << validate.readAllStandardOutput().toStdString();

    ASSERT_TRUE(entry.setEnabled(true)) << "writing it again is fine";
    ASSERT_TRUE(entry.setEnabled(false));
    EXPECT_FALSE(QFile::exists(entry.path()));
    EXPECT_TRUE(entry.setEnabled(false)) << "already gone";
}

TEST(LoginItemsTest, AnUnwritableFolderLeavesTheSwitchOff)
{
    QTemporaryDir home;
    // A plain file occupies the name of the config folder, so no autostart folder can be made
    // below it. This works even for root, whom permission bits would not stop.
    QFile blocker(home.filePath("config"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    XdgAutostartEntry entry(QStringLiteral("/usr/lib/ravovpn/RavoVPN"), home.filePath("config"));
    EXPECT_FALSE(entry.setEnabled(true));
    EXPECT_FALSE(entry.isEnabled());
}

TEST(LoginItemsTest, TheLaunchAgentIsAPropertyListLaunchdRunsAtLoad)
{
    QTemporaryDir home;
    // The & and < have to be escaped in the XML, or the parser below fails to load the file.
    const QString program = QStringLiteral("/Applications/RavoVPN.app/Contents/MacOS/RavoVPN & <co>");
    LaunchAgent agent(program, home.path());
    ASSERT_TRUE(agent.setEnabled(true));
    EXPECT_EQ(agent.path(), home.filePath("Library/LaunchAgents/com.ravo.vpn.plist"));
    // Python's plistlib reads it as launchd would: the label, the arguments, run at load.
    QProcess parse;
    parse.start(QStringLiteral("python3"),
                {QStringLiteral("-c"),
                 QStringLiteral("import plistlib,sys,json; d=plistlib.load(open(sys.argv[1],'rb'));"
                                "print(json.dumps([d['Label'], d['ProgramArguments'], d['RunAtLoad']]))"),
                 agent.path()});
    ASSERT_TRUE(parse.waitForFinished(10000));
    // The text must match json.dumps exactly, including the space after each comma; trimmed
    // removes the newline that print adds.
    EXPECT_EQ(QString::fromUtf8(parse.readAllStandardOutput()).trimmed().toStdString(),
              R"(["com.ravo.vpn", ["/Applications/RavoVPN.app/Contents/MacOS/RavoVPN & <co>", "--autostart"], true])")
        << parse.readAllStandardError().toStdString();
    ASSERT_TRUE(agent.setEnabled(false));
    EXPECT_FALSE(agent.isEnabled());
}

} // namespace
