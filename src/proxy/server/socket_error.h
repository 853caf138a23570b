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

} // namespace ravo::proxy
