#pragma once
// The monster classes as the object factory will offer them to the manifest: each kind's name with what it
// reads from its type's movement sets.

#include <map>
#include <optional>
#include <string>

#include "game/creatures/MonsterManifest.h"

namespace test {

inline const std::map<std::string, game::MonsterSetUse>& monsterClassTable()
{
    using game::MonsterSetUse;
    static const std::map<std::string, MonsterSetUse> table {
        { "GenericZoog", MonsterSetUse::Movers },
        { "SimpleZoog", MonsterSetUse::Movers },
        { "ArmorZoog", MonsterSetUse::Movers },
        { "CloakZoog", MonsterSetUse::Movers },
        { "FireZoog", MonsterSetUse::Movers },
        { "BombShooterZoog", MonsterSetUse::None },
        { "ShooterZoog", MonsterSetUse::Movers },
        { "GrandMasterZoog", MonsterSetUse::Movers },
        { "GuardZoog", MonsterSetUse::FirstSet },
        { "TunnelZoog", MonsterSetUse::Movers },
    };
    return table;
}

inline game::MonsterClassLookup monsterClasses()
{
    return [](const std::string& aiClass) -> std::optional<game::MonsterSetUse> {
        const auto it = monsterClassTable().find(aiClass);
        if (it == monsterClassTable().end())
            return std::nullopt;
        return it->second;
    };
}

} // namespace test
