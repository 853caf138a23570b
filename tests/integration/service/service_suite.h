#pragma once
// One emulator for all the tests of a suite: a suite derives from ServiceSuite and starts
// it with the flags it needs from its own SetUpTestSuite.
#include "service_process.h"

#include <gtest/gtest.h>

namespace ravo::testing {

class ServiceSuite : public ::testing::Test
{
protected:
    static void startService(const QStringList &flags)
    {
        service = new ServiceProcess;
        ASSERT_TRUE(service->start(flags)) << service->error().toStdString();
    }
    static void TearDownTestSuite()
    {
        delete service;
        service = nullptr;
    }

    static inline ServiceProcess *service = nullptr;
};

} // namespace ravo::testing
