#pragma once
// What world code sees of a grid object that can stand in the hero's chain: the member behind it and its
// colour. The creatures derive from it, so a device can walk the hero's chain without their headers.

#include <cstdint>

#include "game/world/GridObject.h"

namespace game {

class HeroWimbit;

class ChainLink : public GridObject {
public:
    explicit ChainLink(Level* owner)
        : GridObject(owner)
    {
    }

    // The member right behind this one; null at the chain's tail.
    virtual ChainLink* getFollower() const = 0;
    virtual FollowerColor getColor() const = 0;
};

// The hero as the head of its chain; null for none. The hero's own source defines it: world code knows
// the hero by its name only.
ChainLink* chainHead(HeroWimbit* hero);

} // namespace game
