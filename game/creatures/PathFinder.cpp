#include "game/creatures/PathFinder.h"

#include <algorithm>
#include <utility>

#include "engine/core/App.h"
#include "game/creatures/Mover.h"

namespace game {

using engine::Point;
using engine::Ref;

namespace {

// The live stores, one per maze. Main thread only, like every search. Never destroyed: a store held by an
// object that outlives static destruction still finds it.
std::vector<PathNodeStore*>& liveStores()
{
    static auto* stores = new std::vector<PathNodeStore*>();
    return *stores;
}

} // namespace

PathNodeStore::PathNodeStore(const Maze* maze)
    : m_maze(maze)
{
    liveStores().push_back(this);
}

PathNodeStore::~PathNodeStore()
{
    std::erase(liveStores(), this);
}

Ref<PathNodeStore> PathNodeStore::forMaze(const Maze& maze)
{
    for (PathNodeStore* store : liveStores()) {
        if (store->m_maze == &maze)
            return store;
    }
    return new PathNodeStore(&maze);
}

void PathNodeStore::beginSearch()
{
    const int32_t width = m_maze->getWidth();
    const int32_t height = m_maze->getHeight();
    if (width != m_width || height != m_height) {
        m_width = width;
        m_height = height;
        const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
        m_nodes.assign(count, PathNode());
        m_exits.assign(count, 0);
        m_stamp = 0;
        m_exitsValid = false;
    }
    if (!m_exitsValid || m_exitsChangeCount != m_maze->getChangeCount()) {
        std::fill(m_exits.begin(), m_exits.end(), uint8_t { 0 });
        m_exitsChangeCount = m_maze->getChangeCount();
        m_exitsValid = true;
    }
    if (++m_stamp == 0) {
        for (PathNode& node : m_nodes)
            node.stamp = 0;
        m_stamp = 1;
    }
    m_open.clear();
}

uint8_t PathNodeStore::readExits(int32_t index)
{
    const Point cell = cellOf(index);
    uint8_t exits = kExitsKnown | (m_maze->testCellFlag(cell, CellFlag::WarpHole) ? kWarpBit : 0);
    for (int32_t d = Direction::North; d <= Direction::West; ++d) {
        if (isOpenStep(*m_maze, cell, d))
            exits |= static_cast<uint8_t>(1u << d);
    }
    m_exits[static_cast<size_t>(index)] = exits;
    return exits;
}

// The open list is a binary heap with the lowest f on top that moves its entries exactly as std::push_heap
// and std::pop_heap do, and also tracks where each node's entry is.

void PathNodeStore::placeOpen(int32_t slot, const OpenEntry& entry)
{
    m_open[static_cast<size_t>(slot)] = entry;
    m_nodes[static_cast<size_t>(entry.index)].openSlot = slot;
}

void PathNodeStore::siftUp(int32_t hole, const OpenEntry& entry)
{
    while (hole > 0) {
        const int32_t parent = (hole - 1) / 2;
        const OpenEntry& above = m_open[static_cast<size_t>(parent)];
        if (above.f <= entry.f)
            break;
        placeOpen(hole, above);
        hole = parent;
    }
    placeOpen(hole, entry);
}

void PathNodeStore::pushOpen(int32_t index, int32_t f)
{
    m_open.push_back({ f, index });
    siftUp(static_cast<int32_t>(m_open.size()) - 1, { f, index });
}

void PathNodeStore::lowerInOpen(int32_t index, int32_t f)
{
    const int32_t slot = m_nodes[static_cast<size_t>(index)].openSlot;
    if (slot >= 0)
        siftUp(slot, { f, index });
}

int32_t PathNodeStore::popOpen()
{
    const int32_t top = m_open.front().index;
    const int32_t length = static_cast<int32_t>(m_open.size()) - 1;
    if (length > 0) {
        // The last entry drops into the hole the top leaves: the hole first sinks to a leaf along the
        // children with the lower f (the right one on ties), then the entry rises from there.
        const OpenEntry last = m_open.back();
        int32_t hole = 0;
        int32_t child = 0;
        while (child < (length - 1) / 2) {
            child = 2 * (child + 1);
            if (m_open[static_cast<size_t>(child)].f > m_open[static_cast<size_t>(child - 1)].f)
                --child;
            placeOpen(hole, m_open[static_cast<size_t>(child)]);
            hole = child;
        }
        if ((length & 1) == 0 && child == (length - 2) / 2) {
            child = 2 * (child + 1);
            placeOpen(hole, m_open[static_cast<size_t>(child - 1)]);
            hole = child - 1;
        }
        siftUp(hole, last);
    }
    m_open.pop_back();
    m_nodes[static_cast<size_t>(top)].openSlot = -1;
    return top;
}

bool PathNodeStore::takeFirstExhaustion()
{
    return !std::exchange(m_exhausted, true);
}

void PathFinder::resizeToMaze(const Maze& maze)
{
    m_maze = &maze;
    m_store = PathNodeStore::forMaze(maze);
}

bool PathFinder::isJunction(const Point& cell) const
{
    if (!m_maze)
        return false;
    int32_t ways = 0;
    for (int32_t d = Direction::North; d <= Direction::West; ++d) {
        if (m_maze->isPassable(cell, cell + directionVector(d)))
            ++ways;
    }
    return ways > 2;
}

// Where two-way edges meet, a cell with a way out to the side is a junction or a corner. Across a one-way
// edge the way back does not count, so a cell with only two ways out can still branch: the slide stops
// at every cell it can turn in. A cell's ways out never lead off the grid, so the index steps stay on it.
int32_t PathFinder::jump(int32_t from, int32_t direction, int32_t goal, int32_t& steps)
{
    PathNodeStore& store = *m_store;
    const int32_t height = store.getHeight();
    const int32_t strides[4] = { -1, height, 1, -height };
    const int32_t stride = strides[direction];
    const uint8_t ahead = static_cast<uint8_t>(1u << direction);
    const uint8_t sides = static_cast<uint8_t>((1u << ((direction + 1) % 4)) | (1u << ((direction + 3) % 4)));
    int32_t cell = from;
    uint8_t exits = store.exitsAt(cell);
    steps = 0;
    for (;;) {
        if ((exits & ahead) == 0)
            return cell;
        const int32_t next = cell + stride;
        const uint8_t nextExits = store.exitsAt(next);
        if (nextExits & PathNodeStore::kWarpBit)
            return cell;
        cell = next;
        exits = nextExits;
        ++steps;
        if (++m_work > kMaxSearchWork || cell == goal || (exits & sides) != 0)
            return cell;
    }
}

Ref<Path> PathFinder::findPath(const Point& start, const Point& goal)
{
    m_work = 0;
    if (!m_maze || !m_store || !m_maze->isInside(start) || !m_maze->isInside(goal))
        return nullptr;
    PathNodeStore& store = *m_store;
    store.beginSearch();

    const int32_t startIndex = store.indexOf(start);
    const int32_t goalCell = store.indexOf(goal);
    PathNode& first = store.node(startIndex);
    first.g = 0;
    first.h = manhattanDistance(start, goal);
    store.pushOpen(startIndex, first.h);

    int32_t goalIndex = -1;
    while (goalIndex < 0) {
        if (store.isOpenEmpty())
            return nullptr;
        if (++m_work > kMaxSearchWork)
            break;
        const int32_t qIndex = store.popOpen();
        PathNode& qNode = store.node(qIndex);
        qNode.closed = true;
        if (qIndex == goalCell) {
            goalIndex = qIndex;
            break;
        }
        const Point q = store.cellOf(qIndex);
        for (int32_t d = Direction::North; d <= Direction::West; ++d) {
            int32_t steps = 0;
            const int32_t sIndex = jump(qIndex, d, goalCell, steps);
            if (m_work > kMaxSearchWork)
                break;
            if (sIndex == qIndex || sIndex == qNode.parent)
                continue;
            const int32_t newG = qNode.g + steps;
            PathNode& s = store.node(sIndex);
            if (s.openSlot >= 0) {
                if (newG < s.g) {
                    s.g = newG;
                    s.parent = qIndex;
                    store.lowerInOpen(sIndex, newG + s.h);
                }
            } else if (!s.closed || newG < s.g) {
                s.parent = qIndex;
                s.g = newG;
                const Point step = directionVector(d);
                s.h = manhattanDistance(Point(q.x + step.x * steps, q.y + step.y * steps), goal);
                store.pushOpen(sIndex, s.h + newG);
            }
        }
        if (m_work > kMaxSearchWork)
            break;
    }
    if (goalIndex < 0) {
        if (store.takeFirstExhaustion() && engine::getApp())
            engine::getApp()->log(
                "PathFinder: a search from %s to %s gave up after %lld steps of work: no way\n",
                start.toString().c_str(), goal.toString().c_str(), static_cast<long long>(m_work));
        return nullptr;
    }

    std::vector<Point> cells;
    const size_t nodeLimit = static_cast<size_t>(store.getWidth()) * static_cast<size_t>(store.getHeight());
    for (int32_t index = goalIndex; index >= 0 && cells.size() < nodeLimit; index = store.node(index).parent)
        cells.push_back(store.cellOf(index));
    return new Path(std::move(cells));
}

} // namespace game
