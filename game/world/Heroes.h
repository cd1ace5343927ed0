#pragma once
// The heroes, one row each in unlock order: the name their pictures and the saved progress go by, the
// speed factor and score values of a run with them, the medals that unlock them and what sets the master
// hero apart. Everything that asks about a hero walks this table; hero names are compared exactly.

#include <cstdint>
#include <iterator>
#include <string>

#include "game/world/Medal.h"

namespace game {

struct HeroRow {
    const char* name;
    float speedFactor;
    int32_t scoreTarget;
    int32_t retroBonus;
    // Medals over both modes, of `lowestCounted` and above, that unlock the hero; 0: open from the start.
    int32_t unlockMedals;
    Medal lowestCounted;
    // How much faster it steps than its speed factor alone makes it.
    float stepBoost;
    // The master hero keeps its shape as it moves and trails the creature theme's effects.
    bool master;
    // Whether a run with the hero shows the story entries of the level manifest.
    bool tellsStory;
};

inline constexpr HeroRow kHeroes[] = {
    { "Derad", 1.0f, 150000, 25000, 0, Medal::None, 1.0f, false, true },
    { "Dizzy", 1.05f, 160000, 25500, 0, Medal::None, 1.0f, false, true },
    { "Rizzo", 1.25f, 200000, 50000, 25, Medal::Silver, 1.0f, false, true },
    { "Bozz", 1.4f, 300000, 100000, 40, Medal::Gold, 1.0f, false, true },
    { "Doc", 1.45f, 400000, 150000, 50, Medal::Platinum, 1.2f, true, false },
};

inline constexpr int32_t kHeroCount = static_cast<int32_t>(std::size(kHeroes));
inline constexpr const char* kDefaultHero = kHeroes[0].name;

// A continued run finds its hero from the stored speed factor, which needs the speeds rising in unlock order.
constexpr bool heroSpeedsRise()
{
    for (int32_t i = 1; i < kHeroCount; ++i)
        if (!(kHeroes[i - 1].speedFactor < kHeroes[i].speedFactor))
            return false;
    return true;
}
static_assert(heroSpeedsRise());

// The hero's row; null for a name that is no hero's.
const HeroRow* findHero(const std::string& name);
// The row whose values a name that is no hero's takes: the first hero's.
const HeroRow& heroOrDefault(const std::string& name);

bool isMasterHero(const std::string& heroName);
bool heroTellsStory(const std::string& heroName);

} // namespace game
