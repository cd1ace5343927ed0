#pragma once
// What the play controller and the hero ask of a chain follower: the follower classes derive from it and
// give it their behaviour (cage, chain walking, warping, freeing at homes).

#include "game/creatures/Creature.h"

namespace game {

class Follower;
class HeroWimbit;
class PlayEvents;
class WarpHole;
enum class CageType : int32_t;

// Makes the follower a cage spawner releases (its type a CageType); the follower classes
// install theirs. Null when none is installed or the type has no follower.
using FollowerMaker = Follower* (*)(Level* owner, CageType type);
void setFollowerMaker(FollowerMaker maker);
FollowerMaker getFollowerMaker();
Follower* makeFollower(Level* owner, CageType type);

class Follower : public Creature {
public:
    explicit Follower(Level* owner)
        : Creature(owner)
    {
    }

    // Comes out of its cage at the spawn source over spawnTime seconds.
    virtual void startSpawn(PlayEvents* level, GridObject* source, float speed, float spawnTime) = 0;
    virtual void touchedByHero(HeroWimbit* hero) = 0;
    virtual bool isCaged() const = 0;
    virtual void warp(WarpHole* hole, WarpHole* partner) = 0;
    virtual bool isBeingFreed() const = 0;
    virtual bool isSpawned() const = 0;
    // Sends a follower cut off from the chain back to a cage.
    virtual void requestRecage() = 0;
    virtual void blast(GridObject* bomb) = 0;
    virtual void swapWithNeighbour() { }
    virtual bool isSwapping() const { return false; }
    // The bomb's fuse, the extra life's release; ordinary followers have none.
    virtual void trigger() { }
    virtual bool isTriggered() const { return false; }
    // Retro mode frees a caged follower at once when the hero touches it; runValue is the length the run
    // reaches with it. False when the follower is not in its cage (it stays as it is).
    virtual bool retroFree(int32_t /*runValue*/) { return false; }
};

} // namespace game
