/*
 * One table pairs the record function of each monster class with the use that class makes of its
 * movement sets, and both public functions read it. Registration walks it to hand the records to
 * the object factory; the lookup searches it by class name. A kind added to the table is therefore
 * registered and known to the manifest check together.
 */
#include "game/creatures/MonsterClasses.h"

#include <array>

#include "game/creatures/BombShooterZoog.h"
#include "game/creatures/GenericZoog.h"
#include "game/creatures/GuardZoog.h"
#include "game/creatures/ShooterZoog.h"
#include "game/creatures/GrandMasterZoog.h"
#include "game/creatures/SimpleZoog.h"
#include "game/creatures/TunnelZoog.h"
#include "game/world/ObjectFactory.h"

namespace game {

namespace {

struct MonsterClass {
    const ClassRecord& (*record)();
    MonsterSetUse use;
};

const std::array<MonsterClass, 10>& monsterClasses()
{
    // Built on the first call, so the registration that runs during static initialisation finds it
    // complete. The array size must match the rows: a missing row would leave a null record
    // pointer, which the loops below would call.
    static const std::array<MonsterClass, 10> classes { {
        { &GenericZoog::classRecord, MonsterSetUse::Movers },
        { &SimpleZoog::classRecord, MonsterSetUse::Movers },
        { &ArmorZoog::classRecord, MonsterSetUse::Movers },
        { &CloakZoog::classRecord, MonsterSetUse::Movers },
        { &FireZoog::classRecord, MonsterSetUse::Movers },
        { &BombShooterZoog::classRecord, MonsterSetUse::None },
        { &ShooterZoog::classRecord, MonsterSetUse::Movers },
        { &GuardZoog::classRecord, MonsterSetUse::FirstSet },
        { &GrandMasterZoog::classRecord, MonsterSetUse::Movers },
        { &TunnelZoog::classRecord, MonsterSetUse::Movers },
    } };
    return classes;
}

// The Game checks its manifest against the factory before it makes its first level runner: the kinds are
// known from the program's start.
const bool kRegisteredAtStart = (registerMonsterClasses(), true);

} // namespace

void registerMonsterClasses()
{
    for (const MonsterClass& kind : monsterClasses())
        ObjectFactory::addClass(kind.record());
}

MonsterClassLookup monsterClassLookup()
{
    return [](const std::string& aiClass) -> std::optional<MonsterSetUse> {
        for (const MonsterClass& kind : monsterClasses())
            if (kind.record().name == aiClass)
                return kind.use;
        // Empty rather than MonsterSetUse::None, which stands for a known class that needs no
        // sets.
        return std::nullopt;
    };
}

} // namespace game
