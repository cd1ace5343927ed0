#pragma once
// The face the play controller's collision phase sees of a projectile: what it does to the hero or a
// follower it hits.

#include "game/world/GridObject.h"

namespace game {

class Creature;
class HeroWimbit;

class Projectile : public GridObject {
public:
    explicit Projectile(Level* owner)
        : GridObject(owner)
    {
    }

    virtual void onHitHero(HeroWimbit* hero) = 0;
    virtual void onHitFollower(Creature* follower) = 0;
};

} // namespace game
