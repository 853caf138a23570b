// The support screen tests' entry: one app per run for every test file.
#include "quick_test_setup.h"
#include "support_harness.h"

#include <QtQuickTest>

using Setup = ravo::testing::HarnessSetup<ravo::testing::SupportHarness>;
QUICK_TEST_MAIN_WITH_SETUP(support, Setup)
