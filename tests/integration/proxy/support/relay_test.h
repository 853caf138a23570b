#pragma once
// The base of the listener's integration tests: every case runs on both relay paths, kernel
// pipes (true) and the buffered one (false), with the peers started the same way.
#include "proxy/server/proxy_server.h"
#include "support/proxy_test_support.h"

#include <gtest/gtest.h>

namespace ravo::proxy::test {

class RelayTest : public ::testing::TestWithParam<bool>
{
protected:
    // Starts the listener on a free port with the given upstream SOCKS5 port.
    std::unique_ptr<ProxyServer> startProxy(quint16 upstreamPort, ProxyTimeouts timeouts = {})
    {
        auto server = std::make_unique<ProxyServer>(0, upstreamPort);
        server->setZeroCopy(GetParam());
        server->setTimeouts(timeouts);
        wait(server->start());
        return server;
    }

    quint16 startMicrosocks(Peer &peer)
    {
        const quint16 port = freePort();
        EXPECT_TRUE(wait(peer.startListening("microsocks", {"-i", "127.0.0.1", "-p", QString::number(port)}, port)));
        return port;
    }

    // A peer that announces its port ("PORT <n>").
    quint16 startAnnounced(Peer &peer, const QString &program, const QStringList &arguments)
    {
        const quint16 port = wait(peer.startAnnounced(program, arguments));
        EXPECT_NE(port, 0) << peer.errors().toStdString();
        return port;
    }

    quint16 startPythonPeer(Peer &peer, const QStringList &arguments)
    {
        return startAnnounced(peer, QStringLiteral("python3"), QStringList{peersScript()} + arguments);
    }

    // Every connection finished and its handler gone.
    void expectAllFinished(ProxyServer &server)
    {
        EXPECT_TRUE(wait(waitUntil([&] { return server.connectionCount() == 0; })))
            << server.connectionCount() << " connections still open";
    }

    LogCapture log;
};

inline std::string relayName(const ::testing::TestParamInfo<bool> &info)
{
    return info.param ? "ZeroCopy" : "Buffered";
}

} // namespace ravo::proxy::test
