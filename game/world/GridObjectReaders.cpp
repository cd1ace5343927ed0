/*
 * Ties each level-file element name to the static function that reads it, with a list of attribute
 * checks where some are wanted. The work is one run of calls into the level reader, which keeps
 * the registrations; nothing is stored here. A new kind of element needs its own line here, and
 * its name has to match the spelling used in the level files.
 */
#include "game/world/GridObjectReaders.h"

#include "game/world/AutoSort.h"
#include "game/world/CageSpawner.h"
#include "game/world/ChainCounter.h"
#include "game/world/ColorChanger.h"
#include "game/world/FallIn.h"
#include "game/world/FreezePickup.h"
#include "game/world/LevelReader.h"
#include "game/world/MonsterSpawner.h"
#include "game/world/PlayerSpawner.h"
#include "game/world/WarpHole.h"
#include "game/world/WimbitHome.h"
#include "game/world/WimbitPop.h"
#include "game/world/ZoogZapper.h"

namespace game {

void registerGridObjectReaders()
{
    using Check = LevelReader::Check;
    LevelReader::registerElement("playerSpawner", &PlayerSpawner::readElement);
    // The choice check carries the number of ExtraLife along with it, so adding or reordering cage
    // types calls for another look at this line.
    LevelReader::registerElement("cageSpawner", &CageSpawner::readElement,
        { { "color", Check::Colour }, { "type", Check::Choice, static_cast<int32_t>(CageType::ExtraLife) } });
    LevelReader::registerElement("warpHole", &WarpHole::readElement, { { "id", Check::PairId } });
    LevelReader::registerElement("wimbitHome", &WimbitHome::readElement,
        { { "color", Check::Colour }, { "minCount", Check::Count } });
    LevelReader::registerElement("monsterSpawner", &MonsterSpawner::readElement);
    // The two range attributes use a different check from the plain count, and the lifetime is
    // checked as seconds.
    LevelReader::registerElement("chainCounter", &ChainCounter::readElement,
        { { "wimbitCount", Check::Count }, { "jewelPointRange", Check::CountRange },
            { "numJewelRange", Check::CountRange }, { "jewelLifeTime", Check::Seconds } });
    LevelReader::registerElement("colorChanger", &ColorChanger::readElement, { { "color", Check::Colour } });
    LevelReader::registerElement("fallIn", &FallIn::readElement);
    LevelReader::registerElement("freezePickup", &FreezePickup::readElement);
    LevelReader::registerElement("zoogZapper", &ZoogZapper::readElement);
    LevelReader::registerElement("autoSort", &AutoSort::readElement);
    LevelReader::registerElement("wimbitPop", &WimbitPop::readElement, { { "color", Check::Colour } });
}

} // namespace game
