#pragma once
// A kernel pipe that carries a tunnel's bytes from one socket to the other with splice(2), so
// they never pass through user space (Linux). Pipes come from a small per-thread pool and go
// back to it empty: an idle tunnel holds none.
#include <optional>

namespace ravo::proxy {

// Whether this system can move socket bytes through a pipe.
bool kernelPipesAvailable();

class KernelPipe
{
public:
    KernelPipe(KernelPipe &&other) noexcept;
    KernelPipe &operator=(KernelPipe &&other) noexcept;
    ~KernelPipe();

    // An empty pipe from the pool, or a new one; nothing when the system refuses one (out of
    // descriptors, say).
    static std::optional<KernelPipe> take();
    // Hands an empty pipe back; one still holding bytes must be dropped instead.
    static void giveBack(KernelPipe pipe);
    // Pipes waiting in the pools of all threads (each holds two descriptors).
    static int pooled();

    int readEnd() const { return m_read; }
    int writeEnd() const { return m_write; }
    // What one pipe holds; a splice moves at most this much.
    int capacity() const { return m_capacity; }

private:
    KernelPipe(int read, int write, int capacity);

    int m_read;
    int m_write;
    int m_capacity;
};

} // namespace ravo::proxy
