/*
 * Keeps the hero's start cell, its flag in the maze and an optional marker picture in step.
 * Reading an element makes a spawner, adds it to the level and then sets its cell, which is when
 * the maze gets the flag. The game and editor attach methods fill the same marker slot with
 * different layers and settings, and both detach methods empty it.
 */
#include "game/world/PlayerSpawner.h"

#include "engine/io/AttributeSet.h"
#include "engine/io/XmlWriter.h"
#include "game/world/GameScreen.h"
#include "game/world/Level.h"
#include "game/world/LevelReader.h"
#include "game/world/SpawnerMarker.h"

namespace game {

namespace {

constexpr uint32_t kSpawnerCellFlag = 2;

GridObject* createSpawner(Level* owner)
{
    return new PlayerSpawner(owner);
}

} // namespace

PlayerSpawner::PlayerSpawner(Level* owner)
    : GridObject(owner)
{
}

PlayerSpawner::~PlayerSpawner() = default;

const ClassRecord& PlayerSpawner::classRecord()
{
    static const ClassRecord record { "PlayerSpawner", &createSpawner, ObjectKind::PlayerSpawner };
    return record;
}

void PlayerSpawner::readElement(Level& level, const engine::AttributeSet& attributes)
{
    // The local reference holds the new spawner until the function returns, so it is still alive
    // for setCell whatever addObject does with the pointer.
    engine::Ref<PlayerSpawner> spawner = new PlayerSpawner(&level);
    level.addObject(spawner.get());
    spawner->setCell(LevelReader::readCell(attributes));
}

void PlayerSpawner::attachGameView(GameScreen* screen)
{
    replaceMarker(m_marker, m_owner ? m_owner->getTheme() : nullptr, "playerSpawner", screen,
        m_owner ? m_owner->getMaze() : nullptr, m_cell, ScreenLayer::Debug, 0.75f, 0.4f);
}

void PlayerSpawner::attachEditorView(GameScreen* screen)
{
    replaceMarker(m_marker, m_owner ? m_owner->getTheme() : nullptr, "playerSpawner", screen,
        m_owner ? m_owner->getMaze() : nullptr, m_cell, ScreenLayer::Floor, 1.0f, 1.0f);
}

void PlayerSpawner::detachEditorView()
{
    dropMarker(m_marker);
}

// The marker of a cleared level must not stay on the screen under the next one.
void PlayerSpawner::detachGameView()
{
    dropMarker(m_marker);
}

void PlayerSpawner::setCell(const engine::Point& cell)
{
    GridObject::setCell(cell);
    Maze* maze = m_owner ? m_owner->getMaze() : nullptr;
    if (!maze)
        return;
    if (m_marker)
        m_marker->setPosition(maze->cellToPixel(cell));
    // The flag needs a real maze cell. A cell outside the maze is still stored and still moves the
    // marker, but flags nothing.
    if (maze->isInside(cell))
        maze->setCellFlag(cell, kSpawnerCellFlag);
}

void PlayerSpawner::writeXml(engine::XmlWriter& writer)
{
    writer.startElement("playerSpawner");
    writer.writePoint("cellLoc", m_cell);
    writer.endElement();
}



} // namespace game
