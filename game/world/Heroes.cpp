/*
 * Finds heroes by exact name in the shared table; the yes-or-no questions fall back to the first
 * row, so an unknown name is no master and tells the story.
 */
#include "game/world/Heroes.h"

namespace game {

const HeroRow* findHero(const std::string& name)
{
    for (const HeroRow& hero : kHeroes)
        if (name == hero.name)
            return &hero;
    return nullptr;
}

const HeroRow& heroOrDefault(const std::string& name)
{
    const HeroRow* hero = findHero(name);
    return hero ? *hero : kHeroes[0];
}

bool isMasterHero(const std::string& heroName)
{
    return heroOrDefault(heroName).master;
}

bool heroTellsStory(const std::string& heroName)
{
    return heroOrDefault(heroName).tellsStory;
}

} // namespace game
