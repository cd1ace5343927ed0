#pragma once
// Mazes for the mover tests drawn as text. A maze of w x h cells is 2h+1 lines of 2w+1 characters: cell
// (x, y) sits at column 2x+1 of line 2y+1, the edge east of it at column 2x+2, the edge south of it on line
// 2y+2; corners are ignored. Edges: ' ' open, '#' '|' '-' wall, '>' '<' 'v' '^' one-way in the arrow's
// direction. Cells: 'W' a warp hole, 'S' the hero's start, anything else plain.

#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "game/world/Maze.h"

namespace test {

constexpr int32_t kMapCellSize = 32;

engine::Ref<game::Maze> mazeFromMap(const std::vector<std::string>& lines);
// An open maze (every edge open) of the given size.
engine::Ref<game::Maze> openMaze(int32_t width, int32_t height);
// Walls everywhere: only what a test opens lets anything through.
void closeAllEdges(game::Maze& maze);

} // namespace test
