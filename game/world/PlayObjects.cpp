/*
 * Keeps a device's view and shape on the pixel centre of its grid cell, and lets go of the view by
 * flagging it for deletion before dropping the reference.
 */
#include "game/world/PlayObjects.h"

#include "game/world/Level.h"

namespace game {

void Device::detachView()
{
    if (m_view) {
        m_view->setOwnFlags(engine::Component::Delete);
        m_view.reset();
    }
}

void Device::placeAtCell(const engine::Point& cell)
{
    GridObject::setCell(cell);
    const Maze* maze = m_owner ? m_owner->getMaze() : nullptr;
    if (!maze)
        return;
    const engine::Vec2 centre = maze->cellToPixel(cell);
    if (m_view)
        m_view->setPosition(centre);
    if (m_shape)
        m_shape->setPosition(centre);
}

} // namespace game
