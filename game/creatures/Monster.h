#pragma once
// What the play controller asks of a monster: the monster classes derive from it.

#include <string>

#include "game/creatures/Creature.h"

namespace game {

class PlayEvents;

class Monster : public GridObject {
public:
    explicit Monster(Level* owner)
        : GridObject(owner)
    {
    }

    virtual bool canCatchFollowers() const = 0;
    // Whether touching the hero hurts it.
    virtual bool isHarmful() const = 0;
    virtual void zap() = 0;
    virtual void blast() = 0;
    virtual void freeze() = 0;
    virtual void setFleeing(bool fleeing) = 0;
    virtual void pauseMovement() = 0;
    virtual void resumeMovement() = 0;
    // Takes its type from the manifest entry the spawner names.
    virtual void init(engine::Object* type, PlayEvents* level) = 0;
    // Comes out at the spawner; intro is true while the level starts.
    virtual void spawnAt(PlayEvents* level, GridObject* spawner, bool intro) = 0;
    virtual bool hasSpawned() const = 0;
    // The level's boss: beating it clears the level, and its level gives bonus letters faster.
    virtual bool isBoss() const { return false; }
    // The boss answers whether it is beaten; other monsters never hold a level open.
    virtual bool isDying() const { return true; }
};

} // namespace game
