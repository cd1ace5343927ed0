#pragma once
// Where the hero can walk in a level: steps across the edges the hero passes (open, one-way along its
// arrow, secret walls and revealed secrets), seen from the cell it leaves; a step onto a warp hole carries
// it to the partner hole and on one cell in the partner's emerge direction. Warp holes pair by id, two to an
// id; a hole without exactly one partner takes nobody anywhere (its cell is a dead end).

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "engine/core/Geometry.h"
#include "game/world/Direction.h"

namespace game {
class Level;
class Maze;
enum class EdgeType : int32_t;
} // namespace game

namespace levelgen {

struct WarpSpot {
    engine::Point cell;
    int32_t id = 0;
    game::Direction emergeDir = game::Direction::North;
};

class LevelRoutes {
public:
    LevelRoutes(const game::Maze& maze, std::vector<WarpSpot> warps);
    // The maze and the warp holes of a level.
    explicit LevelRoutes(const game::Level& level);

    static bool heroPasses(game::EdgeType edgeType);

    // The cells one step reaches from a cell, warps followed.
    std::vector<engine::Point> steps(const engine::Point& from) const;
    // Where one step in a direction ends, warps followed; none when the hero cannot take it.
    std::optional<engine::Point> stepFrom(const engine::Point& from, game::Direction direction) const;
    // For every cell (x + y * width), whether the hero gets there from the start without setting foot on
    // a blocked cell.
    std::vector<bool> reachable(const engine::Point& start, const std::vector<engine::Point>& blocked = {}) const;
    bool reaches(const engine::Point& from, const engine::Point& to, const std::vector<engine::Point>& blocked = {}) const;
    // Every cell reached from the start can lead back to it, around the blocked cells: no one-way trap.
    bool allReachedLeadBack(const engine::Point& start, const std::vector<engine::Point>& blocked = {}) const;
    // The ids that do not name exactly two holes.
    std::vector<int32_t> unpairedIds() const;
    // Steps from the start to every cell, around the blocked ones; -1 where it is never reached.
    std::vector<int32_t> distances(const engine::Point& start, const std::vector<engine::Point>& blocked = {}) const;

private:
    const WarpSpot* partnerOf(const engine::Point& cell) const;
    const WarpSpot* warpAt(const engine::Point& cell) const;
    int32_t index(const engine::Point& cell) const;

    const game::Maze& m_maze;
    std::vector<WarpSpot> m_warps;
    std::map<int32_t, int32_t> m_idCounts;
};

// The neighbouring cell in a direction.
engine::Point stepToward(const engine::Point& cell, game::Direction direction);

} // namespace levelgen
