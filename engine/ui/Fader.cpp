/*
 * Moves a level linearly between 0 and 1. update derives it from the time remaining, apply pushes
 * it into the target, and reachedEnd decides when the fader rests until the next start.
 */
#include "engine/ui/Fader.h"

#include <algorithm>

namespace engine {

bool Fader::reachedEnd() const
{
    // Exact comparison works because update clamps the remaining time to 0, which yields exactly 1
    // or 0.
    return (m_direction == In && m_level == 1.0f) || (m_direction == Out && m_level == 0.0f);
}

// A fader without a positive duration jumps to the end of its direction instead of dividing by zero.
void Fader::update(FrameEvent& event, Component&)
{
    if (m_done)
        return;
    m_remaining = std::max(0.0f, m_remaining - event.elapsed);
    const bool instant = !(m_duration > 0.0f);
    if (m_direction == In)
        m_level = instant ? 1.0f : 1.0f - m_remaining / m_duration;
    else if (m_direction == Out)
        m_level = instant ? 0.0f : m_remaining / m_duration;
    apply();
    m_done = reachedEnd();
}

void Fader::start(int32_t direction)
{
    if (m_done) {
        m_direction = direction;
        m_remaining = m_duration;
        m_done = false;
        m_level = 0.0f;
    } else if (direction != m_direction) {
        m_direction = direction;
        // Turning around keeps the level and converts it to time: with duration 2 at level 0.25,
        // Out has 0.5 seconds left, In 1.5.
        m_remaining = direction == Out ? m_duration * m_level : m_duration * (1.0f - m_level);
    }
}

void Fader::setLevel(float level)
{
    m_level = std::clamp(level, 0.0f, 1.0f);
    m_remaining = m_direction == Out ? m_duration * m_level : m_duration * (1.0f - m_level);
    apply();
    if (!m_done)
        m_done = reachedEnd();
}

void AlphaFader::apply()
{
    if (!m_target)
        return;
    m_target->setAlpha(m_level);
    if (m_level == 0.0f)
        m_target->blockFlags(Component::Visible);
    else
        m_target->unblockFlags(Component::Visible);
}

} // namespace engine
