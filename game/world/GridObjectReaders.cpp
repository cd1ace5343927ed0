#include "game/world/GridObjectReaders.h"

#include "game/world/CageSpawner.h"
#include "game/world/LevelReader.h"
#include "game/world/MonsterSpawner.h"
#include "game/world/PlayerSpawner.h"
#include "game/world/WarpHole.h"
#include "game/world/WimbitHome.h"

namespace game {

void registerGridObjectReaders()
{
    LevelReader::registerElement("playerSpawner", &PlayerSpawner::readElement);
    LevelReader::registerElement("cageSpawner", &CageSpawner::readElement);
    LevelReader::registerElement("warpHole", &WarpHole::readElement);
    LevelReader::registerElement("wimbitHome", &WimbitHome::readElement);
    LevelReader::registerElement("monsterSpawner", &MonsterSpawner::readElement);
}

} // namespace game
