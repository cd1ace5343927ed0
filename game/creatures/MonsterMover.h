#pragma once
// The movers a monster walks with, made from its type's parameter sets: the mover a movement set's "type"
// names, and the fleeing mover from the type's fleeParams. Each new mover takes over wherever the monster
// stands or walks.

#include <cstdint>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "game/creatures/HeroLocator.h"
#include "game/creatures/Mover.h"
#include "game/creatures/MonsterParamSet.h"

namespace game {

// Where the monster is when its mover changes: its pixel position and its direction.
struct MonsterPlace {
    engine::Vec2 position;
    Direction direction;
};

// Null when the set's "type" names no mover. The mover reads the set, resumes at the place and stops
// choosing after a number of cells drawn from moveChangeFreq (0: never). The caller sets its speed factor.
engine::Ref<Mover> createMonsterMover(const MonsterParamSet& params, Maze& maze, const HeroLocator* heroes,
    const MonsterPlace& place, const engine::IntRange& moveChangeFreq);

// A fleeing mover: 0.65 seconds per cell over the game speed unless the set gives its own "rate"; the
// speed factor stays 1.
engine::Ref<Mover> createFleeMover(const MonsterParamSet& fleeParams, Maze& maze, const HeroLocator* heroes,
    const MonsterPlace& place, float gameSpeed);

} // namespace game
