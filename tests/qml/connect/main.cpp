// The connect and nodes screen tests' entry: one app per run for every test file.
#include "connect_harness.h"
#include "quick_test_setup.h"

#include <QtQuickTest>

using Setup = ravo::testing::HarnessSetup<ravo::testing::ConnectHarness>;
QUICK_TEST_MAIN_WITH_SETUP(connect, Setup)
