#pragma once
// The route the play-through walks through one level: read from the level file itself (the maze with its
// edges, the player spawner, every cage and the home of each colour), as legs from the start to each cage
// in turn and from that cage to the home of its colour, each leg found over the maze's passable edges.

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "game/world/Maze.h"

namespace e2e {

struct RouteLeg {
    std::string what;
    engine::Point target;
};

class LevelRoute {
public:
    // False (with the reason in error()) when the file does not read as a level with a start and cages.
    bool read(const std::string& levelText);
    const std::string& error() const { return m_error; }

    engine::Point start() const { return m_start; }
    const std::vector<RouteLeg>& legs() const { return m_legs; }
    game::Maze& maze() { return *m_maze; }

    // The direction of the first step of a shortest walk from one cell to another that
    // keeps out of the cells to avoid; none when they are the same cell or there is no such walk.
    std::optional<game::Direction> firstStep(const engine::Point& from, const engine::Point& to,
        const std::vector<engine::Point>& avoid = {}) const;

private:
    engine::Ref<game::Maze> m_maze = new game::Maze;
    engine::Point m_start { -1, -1 };
    std::vector<RouteLeg> m_legs;
    std::string m_error;
};

// The arrow key (virtual-key number) that walks the hero in the direction.
int32_t arrowKey(game::Direction direction);

} // namespace e2e
