/*
 * Both answers rest on one name comparison and are always opposite.
 */
#include "game/creatures/HeroTraits.h"

namespace game {

bool isMasterHero(const std::string& heroName)
{
    return heroName == "Doc";
}

bool heroTellsStory(const std::string& heroName)
{
    return !isMasterHero(heroName);
}

} // namespace game
