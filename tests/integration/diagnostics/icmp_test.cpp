// ICMP echo for real: the loopback addresses of both families answer, names are resolved
// first, and what cannot be resolved fails clearly.
#include "platform/socket_icmp_ping.h"

#include "wait.h"

#include <gtest/gtest.h>

#include <iostream>

using namespace ravo;
using namespace std::chrono_literals;

namespace {

TEST(IcmpPing, LoopbackAnswersOverBothFamilies)
{
    SocketIcmpPing ping;
    for (const QString &host : {QStringLiteral("127.0.0.1"), QStringLiteral("::1"), QStringLiteral("localhost")}) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            const std::optional<int> roundTrip = test::wait(ping.echo(host, 1000ms));
            ASSERT_TRUE(roundTrip.has_value()) << host.toStdString();
            EXPECT_GE(*roundTrip, 0);
            EXPECT_LT(*roundTrip, 1000);
        }
        ASSERT_TRUE(ping.lastKind().has_value());
        std::cout << host.toStdString() << " answered over a "
                  << (*ping.lastKind() == SocketIcmpPing::SocketKind::datagram ? "datagram" : "raw") << " socket\n";
    }
}

TEST(IcmpPing, AHostThatCannotBeResolvedFailsClearly)
{
    // No name at all: refused before anything is sent (no packet leaves this machine).
    SocketIcmpPing ping;
    EXPECT_THROW(test::wait(ping.echo(QString(), 300ms)), IcmpPing::Error);
}

} // namespace
