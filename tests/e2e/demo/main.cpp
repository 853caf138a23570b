// The end-to-end test's entry: the application object the host program makes (a window,
// widgets for the tray), configured as the program configures it.
#include "host_app.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // No screen needed (set QT_QPA_PLATFORM=xcb under Xvfb to watch it).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ravo::HostApp::configureApplication();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
