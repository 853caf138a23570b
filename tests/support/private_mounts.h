#pragma once
// A mount namespace of the test program's own, so a test can mount a tiny or read-only
// folder without touching the machine. Call it while the process is still single-threaded
// (a static's initialiser, before main): a mount namespace belongs to the threads that exist
// when it is made. Returns why it failed, or an empty text.
#include <cerrno>
#include <cstring>
#include <sched.h>
#include <string>
#include <sys/mount.h>

namespace ravo::test {

inline std::string enterPrivateMountNamespace()
{
    if (::unshare(CLONE_NEWNS) != 0)
        return std::string("unshare(CLONE_NEWNS): ") + std::strerror(errno);
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string("making / private: ") + std::strerror(errno);
    return std::string();
}

} // namespace ravo::test
