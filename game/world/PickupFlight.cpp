/*
 * Plays two key tracks side by side: start resets both, and advance steps and samples them. Scale
 * keys must be added after start, because start clears the scale curve.
 */
#include "game/world/PickupFlight.h"

namespace game {

void PickupFlight::start(const engine::Vec2& from, const engine::Vec2& to, float seconds)
{
    m_position.curve().clear();
    m_scale.curve().clear();
    m_position.addKey(0.0f, from);
    m_position.addKey(seconds, to);
    m_position.rewind();
    m_scale.rewind();
}

bool PickupFlight::advance(float dt, engine::Vec2& position, float& scale)
{
    m_position.advance(dt);
    m_scale.advance(dt);
    position = m_position.getValue();
    scale = m_scale.getValue();
    return m_position.isFinished();
}

} // namespace game
