// The tray's context menu as the platform gets it: a real QMenu following the entries.
#include "tray_menu.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace ravo;
using Item = SystemTray::MenuItem;

namespace {

// Turns a live QMenu into one string per action, with suffixes for disabled and checkable entries,
// so that a whole menu compares with a plain list. The test feeds a single TrayMenu three entry
// lists in turn: a first one, the same shape with other labels and check marks, and a shorter one.
// Order matters, because the action pointers taken after the first list are compared after the
// second, and the signal spy runs on from the second list into the third.
QStringList describe(QMenu &menu)
{
    QStringList lines;
    for (QAction *action : menu.actions()) {
        if (action->isSeparator()) {
            lines << QStringLiteral("---");
            continue;
        }
        lines << action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (disabled)"))
                     + (action->isCheckable() ? (action->isChecked() ? QStringLiteral(" [x]") : QStringLiteral(" [ ]")) : QString());
    }
    return lines;
}

TEST(TrayMenuTest, FollowsTheEntriesInPlaceAndReportsTheChosenOne)
{
    TrayMenu tray;
    const QList<Item> disconnected = {
        {QStringLiteral("未連線 · 香港 01"), false}, {QStringLiteral("連線")}, {{}, true, false, false, true},
        {QStringLiteral("智能代理"), true, true, false}, {QStringLiteral("全局代理"), true, true, true},
        {{}, true, false, false, true}, {QStringLiteral("顯示")}, {QStringLiteral("關閉")},
    };
    tray.setItems(disconnected);
    EXPECT_EQ(describe(tray.menu()), (QStringList{"未連線 · 香港 01 (disabled)", "連線", "---", "智能代理 [ ]",
                                                  "全局代理 [x]", "---", "顯示", "關閉"}));
    // Pointers, not texts: equal lists after the update prove that the actions were changed in
    // place and not recreated.
    const QList<QAction *> before = tray.menu().actions();

    QList<Item> connected = disconnected;
    connected[0].label = QStringLiteral("已連線 · 台灣 01");
    connected[1].label = QStringLiteral("斷開連線");
    connected[3].checked = true;
    connected[4].checked = false;
    tray.setItems(connected);
    EXPECT_EQ(tray.menu().actions(), before) << "the same actions: an open menu changes under the pointer";
    EXPECT_EQ(describe(tray.menu()), (QStringList{"已連線 · 台灣 01 (disabled)", "斷開連線", "---", "智能代理 [x]",
                                                  "全局代理 [ ]", "---", "顯示", "關閉"}));

    QSignalSpy chosen(&tray, &TrayMenu::chosen);
    tray.menu().actions()[4]->trigger();
    tray.menu().actions()[7]->trigger();
    ASSERT_EQ(chosen.size(), 2);
    EXPECT_EQ(chosen[0][0].toInt(), 4) << "indexes count the separators, as the entries do";
    EXPECT_EQ(chosen[1][0].toInt(), 7);

    // Another shape (the two entries of a platform without connection) is built anew.
    tray.setItems({{QStringLiteral("顯示")}, {QStringLiteral("關閉")}});
    EXPECT_EQ(describe(tray.menu()), (QStringList{"顯示", "關閉"}));
    // The spy still holds the two earlier emissions; without clearing, the size below would be 3.
    chosen.clear();
    tray.menu().actions()[1]->trigger();
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0][0].toInt(), 1);
}

} // namespace
