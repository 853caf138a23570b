/*
 * Awaits registered steps in the order they were added, passing over those whose owner is gone.
 */
#include "services/quit_preparations.h"

#include <algorithm>

namespace ravo {

void QuitPreparations::add(QObject *owner, Step step)
{
    std::erase_if(m_steps, [](const Entry &entry) { return entry.owner.isNull(); });
    m_steps.push_back({owner, std::move(step)});
}

QCoro::Task<> QuitPreparations::run()
{
    // Iterates over a copy, because add may change m_steps while a step is suspended.
    const std::vector<Entry> steps = m_steps;
    for (const Entry &entry : steps) {
        if (!entry.owner)
            continue;
        co_await entry.step();
    }
}

} // namespace ravo
