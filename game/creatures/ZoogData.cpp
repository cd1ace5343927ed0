/*
 * Builds and ends the monsters' shared data and finds the maze through the level.
 */
#include "game/creatures/ZoogData.h"

#include "game/creatures/ZoogStates.h"
#include "game/world/Level.h"

namespace game {

ZoogData::ZoogData() = default;

ZoogData::~ZoogData() = default;

Maze* ZoogData::getMaze() const
{
    return level ? level->getMaze() : nullptr;
}

} // namespace game
