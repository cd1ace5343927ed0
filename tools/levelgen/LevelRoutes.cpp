/*
 * Works out where the hero can walk in a maze, with warp holes followed. Every query rests on one
 * rule, stepFrom, which turns a cell and a direction into the cell the hero ends up on, or
 * nothing. A breadth-first search in distances repeats that rule from a start cell, and the
 * yes-or-no questions read its result. The warp list and the count per id are filled at
 * construction, and the const queries only read them.
 */
#include "LevelRoutes.h"

#include <algorithm>
#include <deque>

#include "game/world/Level.h"
#include "game/world/Maze.h"
#include "game/world/WarpHole.h"

namespace levelgen {

using engine::Point;
using game::Direction;

Point stepToward(const Point& cell, Direction direction)
{
    const Point d = game::directionStep(direction);
    return { cell.x + d.x, cell.y + d.y };
}

namespace {

std::vector<WarpSpot> warpsOf(const game::Level& level)
{
    std::vector<WarpSpot> warps;
    for (const engine::Ref<game::GridObject>& object : level.getObjects())
        if (auto* hole = dynamic_cast<game::WarpHole*>(object.get()))
            warps.push_back({ hole->getCell(), hole->getId(), hole->getEmergeDir() });
    return warps;
}

} // namespace

LevelRoutes::LevelRoutes(const game::Maze& maze, std::vector<WarpSpot> warps)
    : m_maze(maze)
    , m_warps(std::move(warps))
{
    // Counted once here so that partnerOf can tell a true pair from a lone hole or a group of
    // three.
    for (const WarpSpot& warp : m_warps)
        ++m_idCounts[warp.id];
}

LevelRoutes::LevelRoutes(const game::Level& level)
    : LevelRoutes(*level.getMaze(), warpsOf(level))
{
}

// Edge types not listed here count as walls, so a new passable type must be added or the cells
// behind it may seem cut off.
bool LevelRoutes::heroPasses(game::EdgeType edgeType)
{
    return edgeType == game::EdgeType::Open || edgeType == game::EdgeType::OneWay
        || edgeType == game::EdgeType::Secret || edgeType == game::EdgeType::RevealedSecret;
}

const WarpSpot* LevelRoutes::warpAt(const Point& cell) const
{
    for (const WarpSpot& warp : m_warps)
        if (warp.cell == cell)
            return &warp;
    return nullptr;
}

// Null unless exactly two holes share the id; stepFrom then treats the hole's cell as plain floor.
const WarpSpot* LevelRoutes::partnerOf(const Point& cell) const
{
    const WarpSpot* hole = warpAt(cell);
    if (!hole || m_idCounts.at(hole->id) != 2)
        return nullptr;
    for (const WarpSpot& warp : m_warps)
        if (&warp != hole && warp.id == hole->id)
            return &warp;
    return nullptr;
}

int32_t LevelRoutes::index(const Point& cell) const { return cell.x + cell.y * m_maze.getWidth(); }

std::vector<Point> LevelRoutes::steps(const Point& from) const
{
    std::vector<Point> next;
    for (const Direction direction : game::kDirections)
        if (const std::optional<Point> to = stepFrom(from, direction))
            next.push_back(*to);
    return next;
}

std::optional<Point> LevelRoutes::stepFrom(const Point& from, Direction direction) const
{
    const Point to = stepToward(from, direction);
    // The inside tests come first so that the edge is looked up only between cells of the maze.
    // The edge is asked for in walking order, from before to.
    if (!m_maze.isInside(from) || !m_maze.isInside(to) || !heroPasses(m_maze.getEdgeType(from, to)))
        return std::nullopt;
    const WarpSpot* partner = partnerOf(to);
    if (!partner)
        return to;
    // Carried to the partner and out of it in its direction.
    const Point out = stepToward(partner->cell, partner->emergeDir);
    // The whole ride counts as one step and ends beside the partner, not on it. A blocked exit
    // means there is no step at all, so the hero can't stop on the entry hole either.
    if (m_maze.isInside(out) && heroPasses(m_maze.getEdgeType(partner->cell, out)))
        return out;
    return std::nullopt;
}

// Steps to each cell by index, with -1 for cells not reached; a start outside the maze leaves all
// at -1. The start gets 0 even if it is in blocked, since only cells stepped to are compared with
// that list.
std::vector<int32_t> LevelRoutes::distances(const Point& start, const std::vector<Point>& blocked) const
{
    std::vector<int32_t> distance(static_cast<size_t>(m_maze.getWidth() * m_maze.getHeight()), -1);
    if (!m_maze.isInside(start))
        return distance;
    std::deque<Point> queue { start };
    distance[static_cast<size_t>(index(start))] = 0;
    while (!queue.empty()) {
        const Point cell = queue.front();
        queue.pop_front();
        const int32_t here = distance[static_cast<size_t>(index(cell))];
        for (const Point& to : steps(cell)) {
            int32_t& there = distance[static_cast<size_t>(index(to))];
            // The first visit is the shortest in a breadth-first search, so a cell with a distance
            // is never queued again.
            if (there < 0 && std::find(blocked.begin(), blocked.end(), to) == blocked.end()) {
                there = here + 1;
                queue.push_back(to);
            }
        }
    }
    return distance;
}

std::vector<bool> LevelRoutes::reachable(const Point& start, const std::vector<Point>& blocked) const
{
    const std::vector<int32_t> distance = distances(start, blocked);
    std::vector<bool> reached(distance.size());
    for (size_t i = 0; i < distance.size(); ++i)
        reached[i] = distance[i] >= 0;
    return reached;
}

bool LevelRoutes::reaches(const Point& from, const Point& to, const std::vector<Point>& blocked) const
{
    if (!m_maze.isInside(to))
        return false;
    return reachable(from, blocked)[static_cast<size_t>(index(to))];
}

// One-way edges and warps can let the hero in but not out, so each reached cell gets a search of
// its own. A start outside the maze reaches nothing and gives true.
bool LevelRoutes::allReachedLeadBack(const Point& start, const std::vector<Point>& blocked) const
{
    const std::vector<bool> reached = reachable(start, blocked);
    for (int32_t y = 0; y < m_maze.getHeight(); ++y)
        for (int32_t x = 0; x < m_maze.getWidth(); ++x)
            if (reached[static_cast<size_t>(index({ x, y }))] && !reaches({ x, y }, start, blocked))
                return false;
    return true;
}

std::vector<int32_t> LevelRoutes::unpairedIds() const
{
    std::vector<int32_t> ids;
    for (const auto& [id, count] : m_idCounts)
        if (count != 2)
            ids.push_back(id);
    return ids;
}

} // namespace levelgen
