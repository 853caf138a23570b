// The network test's report lines and grades from its measures.
#include "controllers/diagnostics/network_figures.h"

#include <QList>
#include <gtest/gtest.h>

using namespace ravo;

namespace {

// Builds ping and download measures by hand and checks the report line and the grade made from
// them, with no network involved. The ping cases go through helpers that add up the answers and
// treat them as the outcome of ten echoes. Grades run from 3, the best, down to 1. Most cases sit
// on or near a limit, so a shifted threshold or a changed rounding shows.
QList<int> tenOf(int ms)
{
    return QList<int>(10, ms);
}

// Ten echoes count as sent however many answers are given; the missing ones are lost. Nine answers
// of 30 ms make 270 / 9 = 30.00 ms with 10.00% loss, so lost echoes do not pull the average down.
PingFigures figuresOf(const QList<int> &answers)
{
    qint64 sum = 0;
    for (int ms : answers)
        sum += ms;
    return PingFigures::from(sum, int(answers.size()), 10);
}

// With nothing lost, 200 ms to the node still earns 3 and 201 ms earns 2. One lost echo in ten
// lowers a 30 ms average to 2, and no answer at all is written as 1000.00 ms.
TEST(NetworkFigures, PingLinesAndGrades)
{
    const struct {
        QList<int> answers;
        NetworkCheck check;
        QString line;
        int grade;
    } cases[] = {
        {tenOf(30), NetworkCheck::localNetwork, QStringLiteral("本地網路: 30.00ms, 0.00%\n"), 3},
        {QList<int>(9, 30), NetworkCheck::localNetwork, QStringLiteral("本地網路: 30.00ms, 10.00%\n"), 2},
        {{}, NetworkCheck::localNetwork, QStringLiteral("本地網路: 1000.00ms, 100.00%\n"), 1},
        {tenOf(201), NetworkCheck::nodeLink, QStringLiteral("線路狀態: 201.00ms, 0.00%\n"), 2},
        {tenOf(200), NetworkCheck::nodeLink, QStringLiteral("線路狀態: 200.00ms, 0.00%\n"), 3},
        // Abroad up to 400 ms is still good; one answer in ten is poor.
        {tenOf(350), NetworkCheck::internationalNetwork, QStringLiteral("國際網路: 350.00ms, 0.00%\n"), 3},
        {tenOf(401), NetworkCheck::internationalNetwork, QStringLiteral("國際網路: 401.00ms, 0.00%\n"), 2},
        {{10}, NetworkCheck::internationalNetwork, QStringLiteral("國際網路: 10.00ms, 90.00%\n"), 2},
        {tenOf(991), NetworkCheck::localNetwork, QStringLiteral("本地網路: 991.00ms, 0.00%\n"), 1},
    };
    for (const auto &c : cases) {
        const PingFigures figures = figuresOf(c.answers);
        const QString label = c.line.section(u':', 0, 0);
        EXPECT_EQ(pingLine(label, figures), c.line);
        EXPECT_EQ(pingGrade(c.check, figures), c.grade) << c.line.toStdString();
    }
}

// A KB is 1000 bytes here, so bytes per millisecond equal KB/s: 4,000,000 / 8000 = 500.00. The
// international scale is milder: 50.00 KB/s earns a 2 there, while 99.90 earns a 1 locally.
TEST(NetworkFigures, DownloadLinesAndGrades)
{
    const struct {
        qint64 bytes;
        qint64 ms;
        NetworkCheck check;
        QString line;
        int grade;
    } cases[] = {
        {4'000'000, 8000, NetworkCheck::localSpeed, QStringLiteral("本地網速: 8000ms, 500.00KB/s\n"), 2},
        {799'200, 8000, NetworkCheck::localSpeed, QStringLiteral("本地網速: 8000ms, 99.90KB/s\n"), 1},
        {40'000'000, 10'000, NetworkCheck::localSpeed, QStringLiteral("本地網速: 10000ms, 4000.00KB/s\n"), 3},
        {400'000, 8000, NetworkCheck::internationalSpeed, QStringLiteral("國際網速: 8000ms, 50.00KB/s\n"), 2},
        {20'971'520, 5000, NetworkCheck::internationalSpeed, QStringLiteral("國際網速: 5000ms, 4194.30KB/s\n"), 3},
        // Nothing measured: no time, no speed.
        {0, 0, NetworkCheck::internationalSpeed, QStringLiteral("國際網速: 0ms, 0.00KB/s\n"), 1},
    };
    for (const auto &c : cases) {
        // The figures take the time first and the bytes second, the reverse of the table. The last
        // case has a time of zero, for which the speed must come out as 0.
        const DownloadFigures figures{c.ms, c.bytes};
        EXPECT_EQ(downloadLine(c.line.section(u':', 0, 0), figures), c.line);
        EXPECT_EQ(speedGrade(c.check, figures.speed()), c.grade) << c.line.toStdString();
    }
}

} // namespace
