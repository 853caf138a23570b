// What the proxy listener reads before it opens an upstream connection, in the pieces TCP may
// deliver: the protocol choice must not change once made, whatever follows; the target and
// the header rewrite must hold their promises on any bytes.
#include "fuzz_split.h"
#include "proxy/server/http_request.h"

#include <arpa/inet.h>
#include <cstdlib>

using namespace ravo::proxy;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void checkTarget(const QByteArray &head, ClientProtocol protocol)
{
    try {
        const Destination target = protocol == ClientProtocol::httpsTunnel ? parseConnectTarget(head) : parseHttpTarget(head);
        check(!target.host.isEmpty() && target.port != 0 && !target.host.contains(u'[') && !target.host.contains(u']'));
        in6_addr address;
        check(!target.host.contains(u':') || ::inet_pton(AF_INET6, target.host.toLatin1().constData(), &address) == 1);
    } catch (const RequestError &) {
    }
}

void checkRewrite(const QByteArray &header)
{
    try {
        const QByteArray out = rewriteRequestHeader(header);
        check(out.endsWith("\r\n\r\n") && out.indexOf("\r\n\r\n") == out.size() - 4);
        const QByteArray lower = out.toLower();
        check(lower.count("\r\nconnection: ") == 1);
        check(out.contains("\r\nConnection: close\r\n") || out.contains("\r\nConnection: Upgrade\r\n"));
        check(!lower.contains("\r\nproxy-authorization:") && !lower.contains("\r\nproxy-connection:"));
    } catch (const RequestError &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray head;
    ClientProtocol chosen = ClientProtocol::undecided;
    for (const QByteArray &chunk : fuzzChunks(data, size)) {
        head += chunk;
        const ClientProtocol protocol = detectProtocol(head);
        check(chosen == ClientProtocol::undecided || protocol == chosen);
        chosen = protocol;
    }
    if ((chosen != ClientProtocol::http && chosen != ClientProtocol::httpsTunnel) || !hasRequestLine(head))
        return 0;
    checkTarget(head, chosen);
    const qsizetype end = requestHeaderEnd(head);
    if (end > 0)
        checkRewrite(head.left(end));
    return 0;
}
