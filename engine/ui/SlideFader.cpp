/*
 * Puts the target on the line between two points by its level: 0 gives the first, 1 the second.
 */
#include "engine/ui/SlideFader.h"

namespace engine {

void SlideFader::setPath(const Vec2& from, const Vec2& to)
{
    m_from = from;
    m_to = to;
}

void SlideFader::apply()
{
    if (!m_target)
        return;
    m_target->setAlpha(1.0f);
    Vec2 delta = m_to - m_from;
    delta *= m_level;
    m_target->setPosition(m_from + delta);
}

} // namespace engine
