#pragma once
// Bytes the proxy listener has carried, per direction. The relay adds with relaxed atomic
// operations and anyone may read at any time without a lock; the figures only ever grow.
#include <QtGlobal>

#include <atomic>

namespace ravo::proxy {

// A reading of the counters.
struct TrafficTotals
{
    qint64 up = 0;   // from the user's programs towards the network
    qint64 down = 0; // from the network back to them
};

class TrafficCounters
{
public:
    void addUp(qint64 bytes) { m_up.fetch_add(bytes, std::memory_order_relaxed); }
    void addDown(qint64 bytes) { m_down.fetch_add(bytes, std::memory_order_relaxed); }
    TrafficTotals read() const
    {
        return {m_up.load(std::memory_order_relaxed), m_down.load(std::memory_order_relaxed)};
    }

private:
    std::atomic<qint64> m_up{0};
    std::atomic<qint64> m_down{0};
};

} // namespace ravo::proxy
