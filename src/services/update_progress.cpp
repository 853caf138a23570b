/*
 * Holds the state of one download and derives the dialog's texts and bar from it. setReceived
 * updates the counts while the download runs, and finish moves it once into an end stage, after
 * which both are ignored. Each accepted change emits changed, so bindings read the derived values
 * again.
 */
#include "services/update_progress.h"

#include "util/human_size.h"

#include <algorithm>
#include <cmath>

namespace ravo {

void UpdateProgress::setReceived(qint64 received, qint64 total)
{
    if (!running())
        return;
    m_received = std::max<qint64>(received, 0);
    m_total = total;
    emit changed();
}

void UpdateProgress::finish(Stage stage)
{
    // The first end stage wins: a failure reported after a cancel is dropped.
    if (!running() || stage == Stage::Running)
        return;
    m_stage = stage;
    emit changed();
}

QString UpdateProgress::title() const
{
    switch (m_stage) {
    // A cancelled download keeps the running title.
    case Stage::Running:
    case Stage::Cancelled:
        return runningTitle;
    case Stage::Completed:
        return completedTitle;
    case Stage::Failed:
        return failedTitle;
    }
    return runningTitle;
}

double UpdateProgress::progress() const
{
    // Checked before the total, so a completed download of unknown size still shows a full bar.
    if (m_stage == Stage::Completed)
        return 1;
    if (m_total < 1)
        return 0;
    // A server sending more than it announced must not push the bar past its end.
    return std::clamp(double(m_received) / double(m_total), 0.0, 1.0);
}

QString UpdateProgress::percentText() const
{
    if (m_stage == Stage::Completed)
        return QStringLiteral("100%");
    // Without a total only the amount received means anything.
    if (m_total < 1 && m_received > 0)
        return toHumanSize(m_received);
    // Rounded down so that 100% does not show early: 999 of 1000 bytes gives 99%.
    return QString::number(int(std::floor(progress() * 100))) + QStringLiteral("%");
}

void UpdateProgress::pressButton()
{
    // Calling an empty std::function would throw, so a press with no action set does nothing.
    if (m_onButton)
        m_onButton();
}

} // namespace ravo
