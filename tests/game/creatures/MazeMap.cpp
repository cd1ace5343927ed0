/*
 * Turns a text drawing into a game::Maze for tests, or builds one that is open or walled
 * throughout. A cell owns its east and south edge, so one pass over the cells sets them all, and
 * the drawing's top line and left column are not read.
 */
#include "MazeMap.h"

#include <stdexcept>

namespace test {

using engine::Point;
using game::EdgeType::OneWay;
using game::EdgeType::OneWayBack;
using game::EdgeType::Open;
using game::EdgeType::Wall;

namespace {

// Forward is the arrow pointing east or south, backward the opposite one. Any other character is a
// wall, even an arrow of the wrong axis, such as '>' on a horizontal edge.
game::EdgeType edgeFromChar(char c, char forward, char backward)
{
    if (c == ' ')
        return Open;
    if (c == forward)
        return OneWay;
    if (c == backward)
        return OneWayBack;
    return Wall;
}

} // namespace

engine::Ref<game::Maze> mazeFromMap(const std::vector<std::string>& lines)
{
    if (lines.size() < 3 || lines.size() % 2 == 0 || lines[0].size() < 3 || lines[0].size() % 2 == 0)
        throw std::invalid_argument("maze map needs 2h+1 lines of 2w+1 characters");
    const int32_t width = static_cast<int32_t>(lines[0].size() / 2);
    const int32_t height = static_cast<int32_t>(lines.size() / 2);
    engine::Ref<game::Maze> maze = new game::Maze();
    maze->init(width, height, kMapCellSize, Point(0, 0));
    // Past the end of a short line this reads '#': a wall for an edge, a plain cell otherwise.
    const auto at = [&lines](size_t column, size_t line) {
        return column < lines[line].size() ? lines[line][column] : '#';
    };
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const Point cell(x, y);
            const size_t column = static_cast<size_t>(2 * x + 1);
            const size_t line = static_cast<size_t>(2 * y + 1);
            const char c = at(column, line);
            if (c == 'W')
                maze->setCellFlag(cell, game::CellFlag::WarpHole);
            if (c == 'S')
                maze->setCellFlag(cell, game::CellFlag::HeroStart);
            maze->getVEdge(cell).setType(edgeFromChar(at(column + 1, line), '>', '<'));
            maze->getHEdge(cell).setType(edgeFromChar(at(column, line + 1), 'v', '^'));
        }
    }
    return maze;
}

engine::Ref<game::Maze> openMaze(int32_t width, int32_t height)
{
    engine::Ref<game::Maze> maze = new game::Maze();
    maze->init(width, height, kMapCellSize, Point(0, 0));
    return maze;
}

void closeAllEdges(game::Maze& maze)
{
    for (int32_t x = 0; x < maze.getWidth(); ++x) {
        for (int32_t y = 0; y < maze.getHeight(); ++y) {
            maze.getHEdge(Point(x, y)).setType(Wall);
            maze.getVEdge(Point(x, y)).setType(Wall);
        }
    }
}

} // namespace test
