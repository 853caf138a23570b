/*
 * Turns foreground reports into paused or resumed signals, storing the state before emitting.
 */
#include "services/app_lifecycle.h"

namespace ravo {

void AppLifecycle::setForeground(bool foreground)
{
    if (m_foreground == foreground)
        return;
    m_foreground = foreground;
    if (foreground)
        emit resumed();
    else
        emit paused();
}

} // namespace ravo
