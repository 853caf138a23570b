// The shutdown tests' entry: the application names the program uses, so the settings written
// here are the ones it reads.
#include "host_app.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ravo::HostApp::configureApplication();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
