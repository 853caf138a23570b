#pragma once
#include <stdexcept>

namespace ravo::proxy {

// A failed socket operation (connect, bind, handshake); what() is the reason as logged and
// reported.
class SocketError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The SOCKS5 proxy was reached and answered, but could not reach the destination (a reply code
// other than 0): the site is at fault, not the proxy.
class DestinationError : public SocketError
{
public:
    DestinationError(int reply, const std::string &what)
        : SocketError(what), m_reply(reply)
    {
    }
    int reply() const { return m_reply; }

private:
    int m_reply;
};

// The peer did not answer before the deadline the caller set.
class TimeoutError : public SocketError
{
public:
    TimeoutError()
        : SocketError("Timed out")
    {
    }
};

} // namespace ravo::proxy
