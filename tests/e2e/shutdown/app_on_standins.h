#pragma once
// The fixture of the tests that run the real RavoVPN program: one private home, service
// emulator and stand-in system proxy per suite (the first launch registers the device, later
// ones go straight home), and the program connected through the real engine.
#include "private_home.h"
#include "running_app.h"

#include "service_process.h"
#include "standin_resources.h"

#include <QHash>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace ravo::e2e {

// A first launch registers the device through the guide before it connects.
constexpr int kConnectedTimeout = 120'000;
constexpr int kHomeTimeout = 30'000;

struct World
{
    World();
    QString recordFile() const;

    QTemporaryDir root;
    PrivateHome home{root.path()};
    test::StandinResources standins{root.path()};
    ravo::testing::ServiceProcess service;
    bool ready = false;
};

class AppOnStandins : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    // Whatever a failed case left running goes, and the system proxy is off for the next.
    void TearDown() override;

    // Started, connected, its local client and watchdog found.
    void connectApp(RunningApp &app);

    static QHash<QString, QString> systemProxy() { return world->standins.systemProxy(); }
    // Every kind of system proxy (web, secure web, socks, automatic) switched off.
    static bool proxyOff(const QHash<QString, QString> &proxy);

    static World *world;
    qint64 client = 0;
    qint64 watchdog = 0;
    QList<qint64> leftovers;
};

} // namespace ravo::e2e
