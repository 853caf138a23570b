/*
 * Measures a ping round trip with an ICMP socket driven by the Qt event loop. An echo resolves the
 * host, opens a socket of the matching family and sends one request, then suspends until packets
 * arrive and checks them until its own reply comes or time runs out. The socket lives in the
 * coroutine frame, so it closes on every way out and is not shared between echoes. Failing to
 * resolve or to open a socket throws, while a failed send or silence gives no value.
 */
#include "platform/socket_icmp_ping.h"

#include "util/logger.h"

#include <QElapsedTimer>
#include <QFuture>
#include <QHostAddress>
#include <QHostInfo>
#include <QPromise>
#include <QSocketNotifier>
#include <QTimer>

#include <QCoro/QCoroFuture>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>

namespace ravo {

namespace {

constexpr quint8 echoRequestV4 = 8;
constexpr quint8 echoReplyV4 = 0;
constexpr quint8 echoRequestV6 = 128;
constexpr quint8 echoReplyV6 = 129;
// Type, code, checksum at offset 2, identifier at 4 and sequence at 6; both IP versions share this
// layout.
constexpr int headerSize = 8;
constexpr int payloadSize = 24;

// Closes the descriptor when it goes out of scope.
class Fd
{
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    Fd(Fd &&other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Fd &operator=(Fd &&other) noexcept
    {
        // The swap hands the old descriptor to the source object, whose destructor closes it, so
        // assigning over an open descriptor does not leak it.
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }

private:
    int m_fd;
};

struct OpenSocket
{
    Fd fd;
    SocketIcmpPing::SocketKind kind;
};

Fd openSocket(int family, int type)
{
    Fd fd(::socket(family, type, family == AF_INET ? int(IPPROTO_ICMP) : int(IPPROTO_ICMPV6)));
    // A socket can be reported readable with no packet left to read, and a blocking recvfrom would
    // then stall the event loop. Close-on-exec keeps the socket out of child processes.
    if (fd.valid()) {
        ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) | O_NONBLOCK);
        ::fcntl(fd.get(), F_SETFD, FD_CLOEXEC);
    }
    return fd;
}

// The datagram kind first: it needs no privilege where the system allows it.
OpenSocket openIcmpSocket(int family)
{
    if (Fd fd = openSocket(family, SOCK_DGRAM); fd.valid())
        return {std::move(fd), SocketIcmpPing::SocketKind::datagram};
    // Saved now because the raw attempt overwrites errno and the message gives both reasons.
    const int datagramError = errno;
    if (Fd fd = openSocket(family, SOCK_RAW); fd.valid())
        return {std::move(fd), SocketIcmpPing::SocketKind::raw};
    throw IcmpPing::Error(QStringLiteral("no ICMP socket allowed (datagram: %1; raw: %2)")
                              .arg(QString::fromLocal8Bit(std::strerror(datagramError)),
                                   QString::fromLocal8Bit(std::strerror(errno)))
                              .toStdString());
}

// The Internet checksum: the complement of the sum of big-endian 16-bit words, with an odd last
// byte counted as the high half of a word.
quint16 checksum(const QByteArray &data)
{
    quint32 sum = 0;
    for (qsizetype i = 0; i + 1 < data.size(); i += 2)
        sum += (quint8(data[i]) << 8) | quint8(data[i + 1]);
    if (data.size() % 2)
        sum += quint8(data.back()) << 8;
    // Folds the carries back in until 16 bits are left. One pass may not be enough: 0x1ffff
    // becomes 0x10000, then 1, and the result is 0xfffe.
    while (sum >> 16)
        sum = (sum & 0xffff) + (sum >> 16);
    return quint16(~sum);
}

void putU16(QByteArray &data, int at, quint16 value)
{
    data[at] = char(value >> 8);
    data[at + 1] = char(value & 0xff);
}

quint16 getU16(const QByteArray &data, int at)
{
    return quint16((quint8(data[at]) << 8) | quint8(data[at + 1]));
}

// Echo request; the kernel fills in the ICMPv6 checksum (and, for datagram sockets, the id).
QByteArray echoRequest(bool v6, quint16 identifier, quint16 sequence)
{
    QByteArray packet(headerSize + payloadSize, '\0');
    packet[0] = char(v6 ? echoRequestV6 : echoRequestV4);
    putU16(packet, 4, identifier);
    putU16(packet, 6, sequence);
    for (int i = 0; i < payloadSize; ++i)
        packet[headerSize + i] = char('a' + i);
    // The sum covers its own field, so it is taken while bytes 2 and 3 are still zero and after
    // everything else is filled in.
    if (!v6)
        putU16(packet, 2, checksum(packet));
    return packet;
}

// Whether `data` is the answer to our request. IPv4 raw sockets (and macOS datagram ones)
// deliver the IP header too; a datagram socket on Linux only sees its own answers, under an
// identifier the kernel chose.
bool isOurReply(QByteArray data, bool v6, bool checkIdentifier, quint16 identifier, quint16 sequence)
{
    // The high nibble tells whether an IP header comes first: it is 4 for IPv4, whereas a bare
    // echo reply starts with type 0. The low nibble counts 32-bit words, so 0x45 means 5 * 4 = 20
    // bytes to strip.
    if (!v6 && !data.isEmpty() && (quint8(data[0]) >> 4) == 4) {
        const int ipHeader = (quint8(data[0]) & 0x0f) * 4;
        if (data.size() < ipHeader)
            return false;
        data.remove(0, ipHeader);
    }
    if (data.size() < headerSize)
        return false;
    if (quint8(data[0]) != (v6 ? echoReplyV6 : echoReplyV4))
        return false;
    if (getU16(data, 6) != sequence)
        return false;
    return !checkIdentifier || getU16(data, 4) == identifier;
}

template<class T>
std::shared_ptr<QPromise<T>> startedPromise()
{
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    return promise;
}

QCoro::Task<QHostAddress> resolve(QString host)
{
    QHostAddress literal;
    if (literal.setAddress(host))
        co_return literal;
    auto promise = startedPromise<QHostInfo>();
    QFuture<QHostInfo> future = promise->future();
    QHostInfo::lookupHost(host, [promise](const QHostInfo &info) {
        promise->addResult(info);
        promise->finish();
    });
    const QHostInfo info = co_await future;
    // Takes the first usable address in the order of the lookup result, with no preference for
    // IPv4 or IPv6.
    for (const QHostAddress &address : info.addresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol || address.protocol() == QAbstractSocket::IPv6Protocol)
            co_return address;
    }
    throw IcmpPing::Error(QStringLiteral("cannot resolve %1: %2").arg(host, info.errorString()).toStdString());
}

// True when `fd` has something to read before `timeout` ends.
QCoro::Task<bool> readable(int fd, std::chrono::milliseconds timeout)
{
    auto promise = startedPromise<bool>();
    QFuture<bool> future = promise->future();
    QSocketNotifier notifier(qintptr(fd), QSocketNotifier::Read);
    QTimer timer;
    timer.setSingleShot(true);
    // The notifier and the timer may both fire before the coroutine resumes; the first one settles
    // the promise and later calls return, so it gets a single result.
    auto settle = [promise](bool ready) {
        if (promise->future().isFinished())
            return;
        promise->addResult(ready);
        promise->finish();
    };
    QObject::connect(&notifier, &QSocketNotifier::activated, [settle] { settle(true); });
    QObject::connect(&timer, &QTimer::timeout, [settle] { settle(false); });
    timer.start(timeout);
    const bool ready = co_await future;
    co_return ready;
}

struct Destination
{
    sockaddr_storage storage{};
    socklen_t length = 0;
};

Destination destinationOf(const QHostAddress &address)
{
    Destination to;
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        auto *in6 = reinterpret_cast<sockaddr_in6 *>(&to.storage);
        in6->sin6_family = AF_INET6;
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        std::memcpy(&in6->sin6_addr, bytes.c, sizeof bytes.c);
        in6->sin6_scope_id = address.scopeId().toUInt();
        to.length = sizeof(sockaddr_in6);
    } else {
        auto *in4 = reinterpret_cast<sockaddr_in *>(&to.storage);
        in4->sin_family = AF_INET;
        in4->sin_addr.s_addr = htonl(address.toIPv4Address());
        to.length = sizeof(sockaddr_in);
    }
    return to;
}

} // namespace

QCoro::Task<std::optional<int>> SocketIcmpPing::echo(QString host, std::chrono::milliseconds timeout)
{
    const QHostAddress address = co_await resolve(host);
    const bool v6 = address.protocol() == QAbstractSocket::IPv6Protocol;
    std::optional<OpenSocket> opened;
    QString problem;
    try {
        opened.emplace(openIcmpSocket(v6 ? AF_INET6 : AF_INET));
    } catch (const Error &error) {
        problem = QString::fromUtf8(error.what());
    }
    // Thrown outside the handler: g++ 12 loses exceptions thrown from one inside a coroutine.
    if (!opened) {
        if (!std::exchange(m_failureLogged, true))
            qCWarning(lcApp) << "ICMP echo unavailable:" << problem;
        throw Error(problem.toStdString());
    }
    OpenSocket &socket = *opened;
    m_lastKind = socket.kind;
    // The counter wraps from 65535 to 0. Mixing the object's address into the process id helps to
    // tell apart the raw echoes of several pingers in one process.
    const quint16 sequence = ++m_sequence;
    const quint16 identifier = quint16(::getpid() ^ quintptr(this));
    const QByteArray request = echoRequest(v6, identifier, sequence);
    const Destination to = destinationOf(address);

    // Started after the lookup and the socket setup, so neither the round trip nor the timeout
    // includes them; a slow lookup makes the call last longer than `timeout`.
    QElapsedTimer clock;
    clock.start();
    if (::sendto(socket.fd.get(), request.constData(), size_t(request.size()), 0,
                 reinterpret_cast<const sockaddr *>(&to.storage), to.length) < 0) {
        // Unreachable networks and the like: no answer will come.
        co_return std::nullopt;
    }
    const bool checkIdentifier = socket.kind == SocketKind::raw;
    QByteArray buffer(2048, '\0');
    while (true) {
        // Each wait gets only what is left: with a timeout of 1000 ms and 400 ms gone, a stray
        // packet leads to a wait of 600 ms, so foreign traffic cannot prolong the echo.
        const auto left = timeout - std::chrono::milliseconds(clock.elapsed());
        if (left.count() <= 0)
            co_return std::nullopt;
        const bool ready = co_await readable(socket.fd.get(), left);
        if (!ready)
            co_return std::nullopt;
        sockaddr_storage from{};
        socklen_t fromLength = sizeof from;
        const ssize_t got = ::recvfrom(socket.fd.get(), buffer.data(), size_t(buffer.size()), 0,
                                       reinterpret_cast<sockaddr *>(&from), &fromLength);
        // Nothing usable was read, for instance after a false wake-up, so waiting goes on under
        // the same deadline.
        if (got <= 0)
            continue;
        if (QHostAddress(reinterpret_cast<const sockaddr *>(&from)) != address)
            continue;
        if (isOurReply(buffer.left(got), v6, checkIdentifier, identifier, sequence))
            co_return int(clock.elapsed());
    }
}

} // namespace ravo
