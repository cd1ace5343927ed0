#pragma once
// What a thing in the maze may do to the running play: the events its pickups, devices and creatures
// report, the chain and the bomb, the maze's redraw and shake, and the few parts of the play they read.
// The play controller implements it; a level that is not being played (the editor's) has none.

#include <cstdint>
#include <vector>

#include "engine/core/Geometry.h"
#include "game/world/Direction.h"
#include "game/world/FollowerColor.h"

namespace game {

class GameHud;
class GameScreen;
class GridObject;
class HeroWimbit;

class PlayEvents {
public:
    virtual ~PlayEvents() = default;

    // Pickups and devices.
    virtual void onJewelPickup(int32_t points, const engine::Vec2& point) = 0;
    // The letter of a collected bonus-letter pickup; the whole word gives an extra life.
    virtual void onLetterPickup(GridObject* letter) = 0;
    // The colour pop of a follower colour: its caged followers burst out one after another.
    virtual void onBubblePop(FollowerColor color) = 0;
    virtual void onColorChangerTouched(FollowerColor color) = 0;
    virtual void onPlayerTrapped() = 0;
    virtual void grantExtraLife() = 0;
    virtual void startZapper() = 0;
    virtual void endZapper() = 0;
    virtual void freezeMonsters() = 0;
    virtual void startChainShrink() = 0;
    virtual void startAutoSort(GridObject* sorter) = 0;
    virtual void revealSecret(const engine::Vec2& point) = 0;
    // "done/needed" over a chain counter.
    virtual void showCounterSplat(int32_t done, int32_t needed, const engine::Vec2& point) = 0;
    // "CHAIN BONUS!" and 500 points for the level at a cell's centre.
    virtual void awardChainBonusAtCell(const engine::Point& cell) = 0;

    // Monsters and the bomb.
    // The hero's zap score (which the hero then doubles) in a splat at the monster.
    virtual void onMonsterZapped(GridObject* monster) = 0;
    // 500 points in a splat at the monster.
    virtual void onMonsterBombed(GridObject* monster) = 0;
    // Shakes the screen; within 75 pixels of the bomb the hero dies and followers and monsters are blasted.
    virtual void explodeBomb(GridObject* bomb) = 0;

    // The chain and the maze.
    virtual void breakChainAt(GridObject* follower) = 0;
    virtual void refreshChainColors() = 0;
    virtual void notifyFollowerLost() = 0;
    virtual void redrawMaze() = 0;
    virtual void shakeScreen(float seconds, float amplitude) = 0;

    // What the things in the maze read of the play.
    virtual HeroWimbit* getHero() const = 0;
    virtual GameHud* getHud() const = 0;
    virtual GameScreen* getGameScreen() const = 0;
    // The held direction keys, most recent last.
    virtual const std::vector<Direction>& getHeldDirections() const = 0;
    virtual float getFollowerSpacing() const = 0;
    virtual float getSpeed() const = 0;
};

} // namespace game
