// The port scan of prepare, on lsof listings written out by a stand-in: which three ports it
// picks, when it keeps the old ones, and the message when none are left.
#include "proxy/http_proxy.h"

#include "wait.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ravo::proxy;
using ravo::test::wait;

namespace {

// One listening port per line, the way `lsof -Fn` prints them.
QByteArray listing(std::initializer_list<int> ports)
{
    // Process and descriptor lines come first, as in real output; their numbers must not be taken
    // for ports.
    QByteArray out = "p4242\nf3\n";
    for (int port : ports)
        out += "n*:" + QByteArray::number(port) + "\n";
    return out;
}

class PortScanTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString lsof = dir.filePath("lsof");
        QFile script(lsof);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The script prints the file "listing" that lies beside it, so a test changes what the
        // engine sees by rewriting that file.
        script.write("#!/bin/sh\ncat \"$(dirname \"$0\")/listing\"\n");
        // Closed before it is run, so that the whole script is on disk and no longer open for
        // writing.
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        Tools::Paths paths = Tools::defaultPaths();
        paths.lsof = lsof;
        ProxyHooks hooks;
        hooks.showMessage = [this](const QString &text) { messages << text; };
        // Read through the fixture at the time of the call, so a test can change the port between
        // two runs of prepare().
        hooks.configuredSocksPort = [this] { return configuredPort; };
        engine = std::make_unique<HttpProxy>(nullptr, hooks, paths);
    }

    void list(const QByteArray &content)
    {
        QFile file(dir.filePath("listing"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    std::tuple<int, int, int> ports() const
    {
        return {engine->httpPort(), engine->pacPort(), engine->socksPort()};
    }

    QTemporaryDir dir;
    QStringList messages;
    int configuredPort = 0;
    // Declared last and so destroyed first, because its hooks use the members above.
    std::unique_ptr<HttpProxy> engine;
};

} // namespace

TEST_F(PortScanTest, PicksTheFirstFreeTriple)
{
    // With 12343 and 12345 in use, a start at 12343, 12344 or 12345 meets a used port, so 12346 is
    // the first with three free in a row. A configured SOCKS port leaves two neighbours to find,
    // which must not include it: with 12344 configured, the pair 12343 and 12344 is out, and so is
    // 12344 and 12345.
    const struct
    {
        const char *name;
        QByteArray listing;
        int configured;
        std::tuple<int, int, int> ports;
    } cases[] = {
        {"nothing in use", listing({22, 631}), 0, {12343, 12344, 12345}},
        {"12343 and 12345 in use", listing({12343, 12345}), 0, {12346, 12347, 12348}},
        {"configured 12344", listing({80}), 12344, {12345, 12346, 12344}},
        // The configured port itself is not tested for being free.
        {"configured port in use", listing({1080}), 1080, {12343, 12344, 1080}},
        {"configured and 12343 in use", listing({12343, 40000}), 40000, {12344, 12345, 40000}},
        {"a longer number is no match", "n*:123430\nn*:2123\n", 0, {12343, 12344, 12345}},
    };
    for (const auto &c : cases) {
        list(c.listing);
        configuredPort = c.configured;
        EXPECT_TRUE(wait(engine->prepare())) << c.name;
        EXPECT_EQ(ports(), c.ports) << c.name;
    }
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(PortScanTest, AnEmptyListingKeepsThePorts)
{
    list("");
    EXPECT_TRUE(wait(engine->prepare()));
    EXPECT_EQ(ports(), std::make_tuple(12343, 12344, 12345));

    list(listing({12343}));
    ASSERT_TRUE(wait(engine->prepare()));
    // An empty listing says nothing about which ports are free. Taken as "none in use", it would
    // move the engine back to 12343.
    list("");
    EXPECT_TRUE(wait(engine->prepare()));
    EXPECT_EQ(ports(), std::make_tuple(12344, 12345, 12346));
}

TEST_F(PortScanTest, NoFreeTripleBelow20000Fails)
{
    QByteArray everyPort;
    // Blocks 12343, 12345 and so on up to 19999. Two neighbouring ports include an odd one, so no
    // three in a row are free.
    for (int port = 12343; port < 20000; port += 2)
        everyPort += "n127.0.0.1:" + QByteArray::number(port) + "\n";
    list(everyPort);
    EXPECT_FALSE(wait(engine->prepare()));
    EXPECT_EQ(messages, QStringList{"連線斷開:1001"});
    // A failed scan leaves the ports as they were.
    EXPECT_EQ(ports(), std::make_tuple(12343, 12344, 12345));
}
