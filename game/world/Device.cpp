/*
 * Manages the view and position that devices share: views are put up, moved and dropped here, and
 * readDevice brings a device from a level file into the level. Positions come from the owner's
 * maze; without one the cell is still stored but nothing moves.
 */
#include "game/world/Device.h"

#include "game/world/GameScreen.h"
#include "game/world/Level.h"
#include "game/world/LevelReader.h"

namespace game {

void Device::detachView()
{
    if (m_view) {
        // The flag has to be set before the reference is let go, as m_view is the way to reach the
        // component.
        m_view->setOwnFlags(engine::Component::Delete);
        m_view.reset();
    }
}

void Device::showView(engine::Component* view, GameScreen* screen, ScreenLayer layer)
{
    if (const Maze* maze = m_owner ? m_owner->getMaze() : nullptr)
        view->setPosition(maze->cellToPixel(m_cell));
    if (screen)
        screen->addToLayer(layer, view);
    m_view = view;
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

void Device::placeAtCellSorted(const engine::Point& cell)
{
    placeAtCell(cell);
    if (m_view && m_screen)
        m_screen->resortSprite(m_view.get());
}

void readDevice(Device* device, Level& level, const engine::AttributeSet& attributes)
{
    // This reference keeps the new device alive through the calls below, whatever the level does
    // with it.
    engine::Ref<Device> keep = device;
    const engine::Point cell = LevelReader::readCell(attributes);
    level.addObject(device);
    device->readXml(attributes);
    device->setCell(cell);
}

} // namespace game
