#include "proxy/server/kernel_pipe.h"

#include <atomic>
#include <utility>
#include <vector>

#ifdef __linux__
#include <fcntl.h>
#endif
#include <unistd.h>

namespace ravo::proxy {

namespace {

// Enough for the tunnels that move bytes at the same moment; the rest are closed when given
// back, so a burst does not leave descriptors behind.
constexpr std::size_t kPoolSize = 8;
// Fewer, larger moves per readiness event than the default 64 KiB (a bulk transfer costs about
// a fifth less CPU than with 256 KiB). Pages are taken only while bytes are in flight; past the
// per-user pipe budget of an unprivileged process the system keeps its default size, which
// still works.
constexpr int kPipeSize = 1024 * 1024;

// Pipes kept in every thread's pool, so a process can tell what it holds on purpose.
std::atomic<int> pooledPipes{0};

// One per thread that moves tunnel bytes; its pipes close with the thread.
struct PipePool
{
    std::vector<KernelPipe> pipes;
    ~PipePool() { pooledPipes -= int(pipes.size()); }
};

std::vector<KernelPipe> &pool()
{
    thread_local PipePool pool;
    return pool.pipes;
}

} // namespace

bool kernelPipesAvailable()
{
#ifdef __linux__
    return true;
#else
    return false;
#endif
}

KernelPipe::KernelPipe(int read, int write, int capacity)
    : m_read(read), m_write(write), m_capacity(capacity)
{
}

KernelPipe::KernelPipe(KernelPipe &&other) noexcept
    : m_read(std::exchange(other.m_read, -1)), m_write(std::exchange(other.m_write, -1)), m_capacity(other.m_capacity)
{
}

KernelPipe &KernelPipe::operator=(KernelPipe &&other) noexcept
{
    if (this != &other) {
        KernelPipe gone(std::move(*this));
        m_read = std::exchange(other.m_read, -1);
        m_write = std::exchange(other.m_write, -1);
        m_capacity = other.m_capacity;
    }
    return *this;
}

KernelPipe::~KernelPipe()
{
    if (m_read >= 0)
        ::close(m_read);
    if (m_write >= 0)
        ::close(m_write);
}

std::optional<KernelPipe> KernelPipe::take()
{
    auto &pipes = pool();
    if (!pipes.empty()) {
        KernelPipe pipe = std::move(pipes.back());
        pipes.pop_back();
        --pooledPipes;
        return pipe;
    }
#ifdef __linux__
    int ends[2];
    if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) < 0)
        return std::nullopt;
    const int size = ::fcntl(ends[1], F_SETPIPE_SZ, kPipeSize);
    return KernelPipe(ends[0], ends[1], size > 0 ? size : ::fcntl(ends[1], F_GETPIPE_SZ));
#else
    return std::nullopt;
#endif
}

void KernelPipe::giveBack(KernelPipe pipe)
{
    auto &pipes = pool();
    if (pipes.size() < kPoolSize) {
        pipes.push_back(std::move(pipe));
        ++pooledPipes;
    }
}

int KernelPipe::pooled()
{
    return pooledPipes.load(std::memory_order_relaxed);
}

} // namespace ravo::proxy
