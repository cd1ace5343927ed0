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
        m_heightReciprocal = height > 0 ? (uint64_t { 1 } << kReciprocalShift) / static_cast<uint64_t>(height) + 1 : 0;
        m_nodes.assign(static_cast<size_t>(width) * static_cast<size_t>(height), PathNode());
        m_stamp = 0;
        m_layoutValid = false;
    }
    if (!m_layoutValid || m_layoutChangeCount != m_maze->getChangeCount()) {
        readLayout();
        m_layoutChangeCount = m_maze->getChangeCount();
        m_layoutValid = true;
    }
    if (++m_stamp == 0) {
        for (PathNode& node : m_nodes)
            node.stamp = 0;
        m_stamp = 1;
    }
    m_open.clear();
}

// Reads every cell's ways out once, then derives from them the slides and the labels, in time linear in
// the cells: a slide's length follows from the next cell's in the same direction, so each direction is
// filled walking against it.
void PathNodeStore::readLayout()
{
    static_assert(Maze::kMaxSide <= 65535, "a slide length must fit its 16 bits");
    constexpr uint8_t kWarp = 16;
    const int32_t width = m_width;
    const int32_t height = m_height;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::vector<uint8_t> exits(count, 0);
    for (int32_t x = 0; x < width; ++x) {
        for (int32_t y = 0; y < height; ++y) {
            const Point cell(x, y);
            uint8_t ways = m_maze->testCellFlag(cell, CellFlag::WarpHole) ? kWarp : 0;
            for (int32_t d = Direction::North; d <= Direction::West; ++d) {
                if (isOpenStep(*m_maze, cell, d))
                    ways |= static_cast<uint8_t>(1u << d);
            }
            exits[static_cast<size_t>(indexOf(cell))] = ways;
        }
    }

    // A slide goes on through a cell that has no way out to either side of the direction of travel.
    m_slides.assign(count * 4, 0);
    const int32_t strides[4] = { -1, height, 1, -height };
    const auto slideFrom = [&](int32_t index, int32_t d) {
        if ((exits[static_cast<size_t>(index)] & (1u << d)) == 0)
            return;
        const int32_t next = index + strides[d];
        const uint8_t ahead = exits[static_cast<size_t>(next)];
        if (ahead & kWarp)
            return;
        const uint8_t sides = static_cast<uint8_t>((1u << ((d + 1) % 4)) | (1u << ((d + 3) % 4)));
        const uint16_t further = (ahead & sides) != 0 ? 0 : m_slides[static_cast<size_t>(next) * 4 + d];
        m_slides[static_cast<size_t>(index) * 4 + d] = static_cast<uint16_t>(further + 1);
    };
    for (int32_t x = 0; x < width; ++x) {
        for (int32_t y = 0; y < height; ++y)
            slideFrom(x * height + y, Direction::North);
        for (int32_t y = height - 1; y >= 0; --y)
            slideFrom(x * height + y, Direction::South);
    }
    for (int32_t x = width - 1; x >= 0; --x) {
        for (int32_t y = 0; y < height; ++y)
            slideFrom(x * height + y, Direction::East);
    }
    for (int32_t x = 0; x < width; ++x) {
        for (int32_t y = 0; y < height; ++y)
            slideFrom(x * height + y, Direction::West);
    }

    // Two neighbours hang together when a step leads from either into the other; a search never steps
    // into a warp hole. Cells with different labels therefore have no way between them.
    m_parts.assign(count, -1);
    std::vector<int32_t> pending;
    int32_t label = 0;
    for (int32_t first = 0; first < static_cast<int32_t>(count); ++first) {
        if (m_parts[static_cast<size_t>(first)] >= 0)
            continue;
        m_parts[static_cast<size_t>(first)] = label;
        pending.push_back(first);
        while (!pending.empty()) {
            const int32_t index = pending.back();
            pending.pop_back();
            const uint8_t here = exits[static_cast<size_t>(index)];
            const int32_t x = index / height;
            const int32_t y = index % height;
            const bool inside[4] = { y > 0, x + 1 < width, y + 1 < height, x > 0 };
            for (int32_t d = Direction::North; d <= Direction::West; ++d) {
                if (!inside[d])
                    continue;
                const int32_t next = index + strides[d];
                if (m_parts[static_cast<size_t>(next)] >= 0)
                    continue;
                const uint8_t there = exits[static_cast<size_t>(next)];
                const bool forth = (here & (1u << d)) != 0 && (there & kWarp) == 0;
                const bool back = (there & (1u << ((d + 2) % 4))) != 0 && (here & kWarp) == 0;
                if (forth || back) {
                    m_parts[static_cast<size_t>(next)] = label;
                    pending.push_back(next);
                }
            }
        }
        ++label;
    }
}

// The open list is a binary heap with the lowest f on top that moves its entries exactly as std::push_heap
// and std::pop_heap do, and also tracks where each node's entry is.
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
    m_nodes[static_cast<size_t>(top)].openSlot = PathNode::kClosed;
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
// edge the way back does not count, so a cell with only two ways out can still branch: a slide stops at
// every cell it can turn in, and at the goal when it passes over it.
Ref<Path> PathFinder::findPath(const Point& start, const Point& goal)
{
    m_work = 0;
    if (!m_maze || !m_store || !m_maze->isInside(start) || !m_maze->isInside(goal))
        return nullptr;
    PathNodeStore& store = *m_store;
    store.beginSearch();

    const int32_t startIndex = store.indexOf(start);
    const int32_t goalCell = store.indexOf(goal);
    if (!store.mayConnect(startIndex, goalCell))
        return nullptr;
    const int32_t height = store.getHeight();
    const int32_t strides[4] = { -1, height, 1, -height };
    const int32_t dx[4] = { 0, 1, 0, -1 };
    const int32_t dy[4] = { -1, 0, 1, 0 };
    PathNode& first = store.node(startIndex);
    first.g = 0;
    store.pushOpen(startIndex, manhattanDistance(start, goal));

    int32_t goalIndex = -1;
    while (goalIndex < 0) {
        if (store.isOpenEmpty())
            return nullptr;
        if (++m_work > kMaxSearchWork)
            break;
        const int32_t qIndex = store.popOpen();
        if (qIndex == goalCell) {
            goalIndex = qIndex;
            break;
        }
        PathNode& qNode = store.node(qIndex);
        const Point q = store.cellOf(qIndex);
        // How far along each direction the goal lies when it is in q's column or row.
        const int32_t goalAhead[4] = { q.x == goal.x ? q.y - goal.y : 0, q.y == goal.y ? goal.x - q.x : 0,
            q.x == goal.x ? goal.y - q.y : 0, q.y == goal.y ? q.x - goal.x : 0 };
        for (int32_t d = Direction::North; d <= Direction::West; ++d) {
            int32_t steps = store.slideLength(qIndex, d);
            if (steps == 0)
                continue;
            if (goalAhead[d] > 0 && goalAhead[d] < steps)
                steps = goalAhead[d];
            if (m_work + steps > kMaxSearchWork) {
                m_work = kMaxSearchWork + 1;
                break;
            }
            m_work += steps;
            const int32_t sIndex = qIndex + strides[d] * steps;
            if (sIndex == qNode.parent)
                continue;
            const int32_t newG = qNode.g + steps;
            PathNode& s = store.node(sIndex);
            if (s.openSlot != PathNode::kFresh && newG >= s.g)
                continue;
            s.parent = qIndex;
            s.g = newG;
            const int32_t f = newG + manhattanDistance(Point(q.x + dx[d] * steps, q.y + dy[d] * steps), goal);
            if (s.openSlot >= 0)
                store.lowerInOpen(sIndex, f);
            else
                store.pushOpen(sIndex, f);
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
