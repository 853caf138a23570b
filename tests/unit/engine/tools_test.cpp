// The tool table: where programs are found, and what a run yields for each way a program can end.
#include "proxy/tools.h"

#include "wait.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ravo::proxy;
using ravo::test::wait;
using Tool = Tools::Tool;

namespace {

// Each test gets its own folder, removed with the fixture, so scripts from one test can't be found
// by another.
class ToolsTest : public ::testing::Test
{
protected:
    // A shell script in the temporary folder; gives its path.
    QString script(const QString &name, const QByteArray &body)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + body + "\n");
        file.close();
        // The file has to be closed by now: Linux refuses to execute a file that is still open for
        // writing. Without the execute bit the start itself would fail.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    // A table whose every entry is the given program.
    static Tools::Paths all(const QString &program)
    {
        return {program, program, program, program, program, program};
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(ToolsTest, RunGivesTheExitStatusOrMinusOne)
{
    // Each row runs its script twice, once per method. Text on stderr stays out of the output, and
    // a run that ends badly loses what it had already printed.
    const struct
    {
        const char *name;
        QByteArray body;
        int status;
        QString output;
    } cases[] = {
        {"success", "echo out; echo err >&2", 0, "out\n"},
        {"failure", "echo partial; exit 3", 3, ""},
        {"killed by a signal", "echo partial; kill -9 $$", -1, ""},
    };
    for (const auto &c : cases) {
        Tools tools(all(script(c.name, c.body)));
        EXPECT_EQ(wait(tools.runForStatus(Tool::helper, {})), c.status) << c.name;
        EXPECT_EQ(wait(tools.runForOutput(Tool::lsof, {})), c.output) << c.name;
    }
}

TEST_F(ToolsTest, ProgramsThatCannotRunGiveMinusOneAndEmptyOutput)
{
    const QString notExecutable = dir.filePath("plain");
    // The unnamed QFile creates the file and closes it within this statement, leaving it without
    // an execute bit.
    QFile(notExecutable).open(QIODevice::WriteOnly);
    for (const QString &program : {dir.filePath("missing"), notExecutable, QString()}) {
        Tools tools(all(program));
        EXPECT_EQ(wait(tools.runForStatus(Tool::route, {})), -1) << program.toStdString();
        EXPECT_EQ(wait(tools.runForOutput(Tool::networksetup, {})), "") << program.toStdString();
        EXPECT_EQ(wait(tools.start(Tool::localClient, {})).process, nullptr);
    }
}

TEST_F(ToolsTest, AHangingToolIsKilledAtTheTimeOut)
{
    // `exec` turns the shell into sleep, so the kill after 200 ms hits the sleeping process itself
    // and leaves no child behind.
    Tools tools(all(script("hang", "exec sleep 30")), std::chrono::milliseconds(200));
    EXPECT_EQ(wait(tools.runForStatus(Tool::helper, {})), -1);
}

TEST_F(ToolsTest, ArgumentsArriveUnchangedWithoutAShell)
{
    // printf repeats its format for each argument, so a `|` ends every one and the empty argument
    // shows up as `||`.
    Tools tools(all(script("args", "printf '%s|' \"$@\"")));
    const QStringList arguments{"$(touch pwned)", "a b", "`id`", "x;y", "'\"", "", "*"};
    EXPECT_EQ(wait(tools.runForOutput(Tool::helper, arguments)), "$(touch pwned)|a b|`id`|x;y|'\"||*|");
    EXPECT_FALSE(QFile::exists(QDir::current().filePath("pwned")));
}

TEST_F(ToolsTest, RelativeEntriesLiveInTheResourceFolder)
{
    script("rv-ss-local", "echo client");
    Tools tools({"rv-ss-local", dir.filePath("absent-helper"), "/bin/true", "route", "networksetup", "/bin/true"});
    // A relative entry has no path until the resource folder is set, and running it then fails
    // like a missing program.
    EXPECT_EQ(tools.path(Tool::localClient), "");
    EXPECT_FALSE(tools.exists(Tool::localClient));
    EXPECT_EQ(tools.programName(Tool::localClient), "rv-ss-local");
    EXPECT_EQ(wait(tools.runForStatus(Tool::localClient, {})), -1);

    tools.setResourcePath(dir.path());
    EXPECT_EQ(tools.path(Tool::localClient), dir.filePath("rv-ss-local"));
    EXPECT_TRUE(tools.exists(Tool::localClient));
    EXPECT_EQ(wait(tools.runForOutput(Tool::localClient, {})), "client\n");
    EXPECT_FALSE(tools.exists(Tool::helper));
    EXPECT_EQ(tools.path(Tool::lsof), "/bin/true");
}

TEST_F(ToolsTest, StartedProcessesDieWithTheTable)
{
    qint64 pid = 0;
    {
        Tools tools(all(script("long", "exec sleep 30")));
        QProcess *process = wait(tools.start(Tool::localClient, {})).process;
        ASSERT_NE(process, nullptr);
        // The process belongs to the table and goes with it at the end of the block, so only its
        // number is kept.
        pid = process->processId();
        ASSERT_GT(pid, 0);
    }
    // A killed child that nobody has waited for keeps its /proc entry, so this demands that it was
    // also reaped.
    EXPECT_FALSE(QFile::exists(QStringLiteral("/proc/%1").arg(pid))) << "still running";
}
