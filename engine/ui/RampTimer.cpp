/*
 * Keeps a clock and the rate that turns it into a value: start(2, 10) sets a rate of 5, so
 * advance(0.5) then gives 2.5.
 */
#include "engine/ui/RampTimer.h"

#include <algorithm>

namespace engine {

void RampTimer::start(float duration, float range)
{
    m_duration = duration;
    m_rate = duration != 0.0f ? range / duration : 0.0f;
    restart();
}

void RampTimer::restart()
{
    m_elapsed = 0.0f;
    running = true;
    forward = true;
}

void RampTimer::advance(float dt)
{
    if (!running)
        return;
    m_elapsed += forward ? dt : -dt;
    // Reaching either end does not clear running.
    m_elapsed = std::max(std::min(m_elapsed, m_duration), 0.0f);
}

} // namespace engine
