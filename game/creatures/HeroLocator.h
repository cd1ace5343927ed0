#pragma once
// What the chasing and fleeing movers look at: the hero and the chain of followers behind it. The play
// controller provides it; a mover never owns it.

#include <optional>
#include <vector>

#include "engine/core/Geometry.h"

namespace game {

struct HeroSighting {
    engine::Point cell;
    // False while the hero cannot be seen by monsters (spawning, dying, warping ...).
    bool interactive;
};

class HeroLocator {
public:
    virtual ~HeroLocator() = default;

    // Nothing while no hero is in play: chasers then take the hero as unseen.
    virtual std::optional<HeroSighting> locateHero() const = 0;
    // Replaces the list with the pixel positions of the collision shapes of the chain's members, from the
    // hero's follower backwards to the tail (empty without a hero or a chain).
    virtual void listChainPositions(std::vector<engine::Vec2>& positions) const = 0;
};

} // namespace game
