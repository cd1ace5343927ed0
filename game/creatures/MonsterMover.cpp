/*
 * Makes the mover that carries a monster on from where it is, chosen by movement type or for
 * fleeing. Both ways let the mover read its parameter set first, then adjust it and resume it at
 * the monster's position and direction. The caller gets a counted reference, or null when the type
 * names no mover.
 */
#include "game/creatures/MonsterMover.h"

#include <string>

#include "game/creatures/ChaseMover.h"
#include "game/creatures/SlideMover.h"
#include "game/creatures/WanderMover.h"

namespace game {

namespace {

constexpr float kFleeSecondsPerCell = 0.65f;

Mover* newMover(const std::string& type, Maze& maze, const HeroLocator* heroes)
{
    if (type == MonsterMoveType::Wander)
        return new WanderMover(maze);
    if (type == MonsterMoveType::SimpleChase)
        return new SimpleChaseMover(maze, heroes);
    if (type == MonsterMoveType::MedChase)
        return new MedChaseMover(maze, heroes);
    if (type == MonsterMoveType::Slide)
        return new SlideMover(maze);
    return nullptr;
}

} // namespace

engine::Ref<Mover> createMonsterMover(const MonsterParamSet& params, Maze& maze, const HeroLocator* heroes,
    const MonsterPlace& place, const engine::IntRange& moveChangeFreq)
{
    engine::Ref<Mover> mover = newMover(params.getMoveType(), maze, heroes);
    if (!mover)
        return nullptr;
    mover->readParams(params.getAttributes());
    mover->resume(place.position, place.direction);
    // Drawn anew for each mover, so two monsters of one type may change movement after different
    // numbers of cells.
    mover->setCellLimit(moveChangeFreq.random());
    return mover;
}

engine::Ref<Mover> createFleeMover(const MonsterParamSet& fleeParams, Maze& maze, const HeroLocator* heroes,
    const MonsterPlace& place, float gameSpeed)
{
    engine::Ref<Mover> mover = new FleeMover(maze, heroes);
    // Without its own rate a fleeing monster would run at the readers' default of 1000 cells a second.
    mover->readParams(fleeParams.getAttributes());
    // The set has already lost its unusable numbers, so a "rate" of -1 counts as absent here and
    // gets the fleeing pace. At game speed 2 that is 0.65 / 2 = 0.325 seconds per cell. It has to
    // follow readParams, which would otherwise put its default back; gameSpeed must not be zero.
    if (!fleeParams.getAttributes().contains("rate"))
        mover->setSecondsPerCell(kFleeSecondsPerCell / gameSpeed);
    mover->resume(place.position, place.direction);
    return mover;
}

} // namespace game
