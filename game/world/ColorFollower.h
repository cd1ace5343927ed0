#pragma once
// What devices ask of a follower with a colour of its own and a cage: the sorter recolours it, the colour
// pop releases it from its cage. The follower classes of game/creatures implement it.

#include "game/world/FollowerColor.h"

namespace game {

class HeroWimbit;

class ColorFollower {
public:
    virtual FollowerColor getColor() const = 0;
    // Rebuilds every picture in the new colour at the same place.
    virtual void setColor(FollowerColor color) = 0;
    virtual bool isCaged() const = 0;
    virtual bool isRoaming() const = 0;
    // A way of at least two cells leads from here to the chain's tail.
    virtual bool canReachChainTail() = 0;
    virtual void releaseFromCage(HeroWimbit* hero) = 0;

protected:
    virtual ~ColorFollower() = default;
};

} // namespace game
