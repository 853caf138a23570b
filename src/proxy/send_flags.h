#pragma once
// Flags for send(2) on our sockets: a peer that went away must not kill the app with SIGPIPE.
#include <sys/socket.h>

namespace ravo::proxy {

#ifdef MSG_NOSIGNAL
inline constexpr int kSendFlags = MSG_NOSIGNAL;
#else
inline constexpr int kSendFlags = 0;
#endif

} // namespace ravo::proxy
