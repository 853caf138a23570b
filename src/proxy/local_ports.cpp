#include "proxy/local_ports.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ravo::proxy {

namespace {
constexpr int kFirstPort = 12343;
constexpr int kPortLimit = 20000;
} // namespace

std::optional<LocalPorts> chooseLocalPorts(const std::function<bool(int port)> &taken, int configuredSocks)
{
    const bool automatic = configuredSocks <= 0;
    for (int i = kFirstPort; i < kPortLimit; ++i) {
        if (!automatic && (i == configuredSocks || i + 1 == configuredSocks))
            continue;
        if (taken(i) || taken(i + 1) || (automatic && taken(i + 2)))
            continue;
        return LocalPorts{i, i + 1, automatic ? i + 2 : configuredSocks};
    }
    return std::nullopt;
}

bool portTaken(int port)
{
#ifdef SOCK_CLOEXEC
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
#else
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
#endif
    if (fd < 0)
        return true; // nothing can be proven free
    // As our listeners do: a connection of an earlier run still closing does not hold the port,
    // a listening socket of anyone's does.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return !bound;
}

} // namespace ravo::proxy
