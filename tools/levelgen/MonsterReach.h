#pragma once
// How soon a monster can reach a hero that stands on its start cell: the monster's walk counted in steps
// over the edges monsters take (open, and one-way along the arrow; never onto a warp hole), and its kind's
// quickest pace over its movement sets. The generator keeps monster spawners at least a grace time away,
// and the level check holds every shipped level to the same rule.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/Geometry.h"

namespace game {
class Maze;
class MonsterType;
} // namespace game

namespace levelgen {

// Seconds after GO that a hero standing still must keep its life.
constexpr float kGrace = 5.0f;
// On the first levels of the normal game, for a player who is learning the keys.
constexpr float kFirstLevelsGrace = 10.0f;
constexpr int32_t kFirstLevels = 5;
// The normal game's worlds of ten levels each (the boss lair closes the last one).
constexpr int32_t kWorlds = 5;
constexpr int32_t kLevelsPerWorld = 10;
// On the first levels of each world a hero that lost a life and stands still where it comes back keeps the
// start's grace too: no monster walks to the start cell and none throws at it.
constexpr int32_t kSafeRespawnLevels = 2;
constexpr int32_t worldOf(int32_t levelNumber) { return (levelNumber - 1) / kLevelsPerWorld; }
constexpr bool keepsRespawnGrace(int32_t levelNumber) { return (levelNumber - 1) % kLevelsPerWorld < kSafeRespawnLevels; }

// Seconds a monster whose move state ignores the level start's pause has walked by GO: the hero's coming
// (2.35 s) and the countdown (1.5 s).
constexpr float kWalkBeforeGo = 4.0f;

// The quickest seconds per cell of any movement set of the kind (a wanderer's pause at each cell counted);
// none when the kind never walks.
std::optional<float> quickestSecondsPerCell(const game::MonsterType& kind);

// The seconds the kind walks before GO: only the generic monster walks through the level start.
float walkBeforeGo(const game::MonsterType& kind);

// Steps a monster walks from every cell (x + y * width) to the target; -1 where it never gets there.
std::vector<int32_t> monsterStepsTo(const game::Maze& maze, const engine::Point& target);

// The fewest steps that keep a monster of that pace, sped up by the level's speed factor, from catching a
// hero in the grace time: a catch comes a cell before the monster stands on the hero's cell.
int32_t stepsForGrace(float secondsPerCell, float speed, float grace);

} // namespace levelgen
