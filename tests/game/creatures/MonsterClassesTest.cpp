// The monster kinds the game plays: known to the object factory from the program's start (the game checks
// its manifest before any level runner exists), and what each reads from its type's movement sets.

#include "game/creatures/MonsterClasses.h"

#include <gtest/gtest.h>

#include "game/world/ObjectFactory.h"

namespace {

using game::MonsterSetUse;

TEST(MonsterClasses, EveryPlayedKindIsKnownFromTheStartWithWhatItReads)
{
    const struct {
        const char* name;
        std::optional<MonsterSetUse> use;
    } cases[] = {
        { "GenericZoog", MonsterSetUse::Movers },
        { "SimpleZoog", MonsterSetUse::Movers },
        { "ArmorZoog", MonsterSetUse::Movers },
        { "CloakZoog", MonsterSetUse::Movers },
        { "FireZoog", MonsterSetUse::Movers },
        { "BombShooterZoog", MonsterSetUse::None },
        { "WarpHole", std::nullopt },
        { "simpleZoog", std::nullopt },
        { "", std::nullopt },
    };
    const game::MonsterClassLookup lookup = game::monsterClassLookup();
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(lookup(test.name), test.use);
        if (test.use) {
            EXPECT_TRUE(game::ObjectFactory::isKnown(test.name));
            EXPECT_EQ(game::ObjectFactory::findClass(test.name).kind, game::ObjectKind::Monster);
        }
    }
    EXPECT_FALSE(game::ObjectFactory::isKnown("ZoogBomb")) << "projectiles are made by their shooters only";
}

} // namespace
