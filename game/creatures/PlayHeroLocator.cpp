/*
 * Tells the monsters where the hero and its chain are, read from the play controller's current
 * hero on each call.
 */
#include "game/creatures/PlayHeroLocator.h"

#include "game/creatures/HeroWimbit.h"
#include "game/world/PlayEvents.h"

namespace game {

std::optional<HeroSighting> PlayHeroLocator::locateHero() const
{
    const HeroWimbit* hero = m_controller ? m_controller->getHero() : nullptr;
    if (!hero)
        return std::nullopt;
    return HeroSighting { hero->getCell(), hero->isInteractive() };
}

// Without a controller or hero the list comes back empty; otherwise it starts with the hero's
// direct follower.
void PlayHeroLocator::listChainPositions(std::vector<engine::Vec2>& positions) const
{
    positions.clear();
    const HeroWimbit* hero = m_controller ? m_controller->getHero() : nullptr;
    for (const Creature* member = hero ? hero->getFollower() : nullptr; member; member = member->getFollower())
        positions.push_back(member->getPosition());
}

} // namespace game
