/*
 * Drives ProxyAppController with a temporary directory as its folder. The first test taps the
 * select-all row and follows the flags, the marker and the mixed state. The second follows the
 * list file through writeConfig, which is asynchronous and so is run under test::wait. In both,
 * setApps supplies the list before anything is toggled.
 */
#include "controllers/settings/proxy_app_controller.h"

#include "core/registry.h"

#include "qt_printers.h"
#include "wait.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ravo;

namespace {
QList<bool> flags(const ProxyAppController &controller)
{
    QList<bool> selected;
    for (const ProxyApp &app : controller.apps())
        selected << app.selected;
    return selected;
}
} // namespace

TEST(ProxyApps, TheSelectAllRowFlipsWhatEqualsItsMarker)
{
    Registry registry;
    QTemporaryDir dir;
    ProxyAppController controller(registry, dir.path());
    EXPECT_FALSE(controller.selectAll());
    EXPECT_TRUE(controller.allAlike());
    EXPECT_EQ(controller.selectAllText(), QStringLiteral("取消全部選取"));

    controller.setApps({{"com.a", false}, {"com.b", true}, {"com.c", false}});
    const struct
    {
        QList<bool> after;
        bool marker;
        const char *text;
    } taps[] = {
        {{true, true, true}, true, "全部選取"},
        {{false, false, false}, false, "取消全部選取"},
        {{true, true, true}, true, "全部選取"},
    };
    // The taps share one controller, so a row starts from the result of the row before. The first
    // starts from false, true, false with the marker at false: com.a and com.c equal it and flip,
    // com.b does not and stays, which gives three times true.
    for (const auto &tap : taps) {
        controller.toggleAll();
        EXPECT_EQ(flags(controller), tap.after);
        EXPECT_EQ(controller.selectAll(), tap.marker);
        EXPECT_TRUE(controller.allAlike());
        EXPECT_EQ(controller.selectAllText(), QString::fromUtf8(tap.text));
    }
    // One application apart from the rest: the row shows a mixed state.
    controller.toggle(1);
    EXPECT_FALSE(controller.allAlike());
}

TEST(ProxyApps, TheListFileHoldsTheSelectedApplicationsOnlyAfterAChange)
{
    Registry registry;
    QTemporaryDir dir;
    ProxyAppController controller(registry, dir.path());
    const QString path = dir.filePath("appFilter.list");
    EXPECT_EQ(controller.filePath(), path);

    controller.setApps({{"com.a", false}, {"應用.b", false}, {"com.c", true}});
    // With true, writeConfig writes only if a toggle came since the last write; the list given to
    // setApps is no such change. With false it reports a write even without one, as the last line
    // checks.
    EXPECT_FALSE(test::wait(controller.writeConfig(true))) << "nothing changed";
    EXPECT_FALSE(QFile::exists(path));

    controller.toggle(0);
    EXPECT_TRUE(test::wait(controller.writeConfig(true)));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Selected names come one to a line in list order: com.a through the toggle, com.c because it
    // was set so from the start. The unselected name in between is left out.
    EXPECT_EQ(QString::fromUtf8(file.readAll()), "com.a\ncom.c\n");
    EXPECT_FALSE(test::wait(controller.writeConfig(true))) << "written changes are not changes any more";
    EXPECT_TRUE(test::wait(controller.writeConfig(false)));
}
