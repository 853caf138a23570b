// The shop screen tests' entry: one app per run for every test file.
#include "quick_test_setup.h"
#include "shop_harness.h"

#include <QtQuickTest>

using Setup = ravo::testing::HarnessSetup<ravo::testing::ShopHarness>;
QUICK_TEST_MAIN_WITH_SETUP(shop, Setup)
