#pragma once
// ICMP echo over the sockets of Linux and macOS: an unprivileged ICMP datagram socket where
// the system allows one (macOS always; Linux within net.ipv4.ping_group_range), otherwise a
// raw socket when the process may open one. Without either every echo fails with a clear
// error, which is logged once.
#include "util/app_api.h"
#include "platform/facilities.h"

namespace ravo {

class RAVO_APP_API SocketIcmpPing final : public IcmpPing
{
    Q_OBJECT
public:
    enum class SocketKind { datagram, raw };

    using IcmpPing::IcmpPing;
    QCoro::Task<std::optional<int>> echo(QString host, std::chrono::milliseconds timeout) override;

    // The kind of socket the last echo used (none before the first).
    std::optional<SocketKind> lastKind() const { return m_lastKind; }

private:
    quint16 m_sequence = 0;
    bool m_failureLogged = false;
    std::optional<SocketKind> m_lastKind;
};

} // namespace ravo
