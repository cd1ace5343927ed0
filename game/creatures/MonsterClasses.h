#pragma once
// The monster kinds the game can play: their registration with the object factory and what each reads
// from its type's movement sets, which the monster manifest checks its types against.

#include "game/creatures/MonsterManifest.h"

namespace game {

// Makes the monster kinds known to the object factory; safe to call more than once.
void registerMonsterClasses();
// Nothing for a name that is no monster kind the game plays.
MonsterClassLookup monsterClassLookup();

} // namespace game
