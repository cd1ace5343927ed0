#include "game/world/GridObject.h"

namespace game {

bool GridObject::collidesWith(const GridObject& other) const
{
    const CollisionShape* otherShape = other.getShape();
    return m_shape && otherShape && m_shape->collides(*otherShape);
}

} // namespace game
