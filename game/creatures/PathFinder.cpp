#include "game/creatures/PathFinder.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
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

// An open entry as one word, the index in its high half.
inline uint64_t entryWord(const OpenEntry* entry)
{
    uint64_t word;
    std::memcpy(&word, entry, sizeof word);
    return word;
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
    m_openCount = 0;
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
            for (const Direction d : kDirections) {
                if (isOpenStep(*m_maze, cell, d))
                    ways |= static_cast<uint8_t>(directionBit(d));
            }
            exits[static_cast<size_t>(indexOf(cell))] = ways;
        }
    }

    // A slide goes on through a cell that has no way out to either side of the direction of travel.
    m_slides.assign(count * 4, 0);
    const int32_t strides[4] = { -1, height, 1, -height };
    const auto slideFrom = [&](int32_t index, Direction direction) {
        if ((exits[static_cast<size_t>(index)] & directionBit(direction)) == 0)
            return;
        const int32_t d = directionIndex(direction);
        const int32_t next = index + strides[d];
        const uint8_t ahead = exits[static_cast<size_t>(next)];
        if (ahead & kWarp)
            return;
        const Direction right = turnedClockwise(direction);
        const uint8_t sides = static_cast<uint8_t>(directionBit(right) | directionBit(opposite(right)));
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
            for (const Direction d : kDirections) {
                if (!inside[directionIndex(d)])
                    continue;
                const int32_t next = index + strides[directionIndex(d)];
                if (m_parts[static_cast<size_t>(next)] >= 0)
                    continue;
                const uint8_t there = exits[static_cast<size_t>(next)];
                const bool forth = (here & directionBit(d)) != 0 && (there & kWarp) == 0;
                const bool back = (there & directionBit(opposite(d))) != 0 && (here & kWarp) == 0;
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
inline int32_t PathNodeStore::popFrom(OpenEntry* heap, PathNode* nodes, uint32_t size)
{
    const int32_t top = heap[0].index;
    const size_t length = size - 1;
    if (length > 0) {
        // The last entry drops into the hole the top leaves: the hole first sinks to a leaf along the
        // children with the lower f (the right one on ties), then the entry rises from there. Entries move
        // as whole words.
        const OpenEntry last = heap[length];
        const size_t inner = (length - 1) / 2;
        size_t hole = 0;
        size_t child = 0;
        while (child < inner) {
            child = 2 * child + 2;
            if (heap[child].f > heap[child - 1].f)
                --child;
            const uint64_t moved = entryWord(heap + child);
            std::memcpy(heap + hole, &moved, sizeof moved);
            nodes[moved >> 32].openSlot = static_cast<int32_t>(hole);
            hole = child;
        }
        if ((length & 1) == 0 && child == (length - 2) / 2) {
            const uint64_t moved = entryWord(heap + 2 * child + 1);
            std::memcpy(heap + hole, &moved, sizeof moved);
            nodes[moved >> 32].openSlot = static_cast<int32_t>(hole);
            hole = 2 * child + 1;
        }
        siftUpWord(heap, nodes, hole, entryWord(&last));
    }
    nodes[static_cast<uint32_t>(top)].openSlot = PathNode::kClosed;
    return top;
}

int32_t PathNodeStore::popOpen()
{
    return popFrom(m_open.data(), m_nodes.data(), m_openCount--);
}

// Where two-way edges meet, a cell with a way out to the side is a junction or a corner. Across a one-way
// edge the way back does not count, so a cell with only two ways out can still branch: a slide stops at
// every cell it can turn in, and at the goal when it passes over it. The store's arrays and the stamp are
// held in locals for the whole search, so that writing a node never makes the loop read them again.
int32_t PathNodeStore::search(int32_t startIndex, const Point& goal, int64_t maxWork, int64_t& workDone)
{
    const int32_t goalCell = indexOf(goal);
    const int32_t height = m_height;
    const uint32_t stamp = m_stamp;
    PathNode* const nodes = m_nodes.data();
    const uint16_t* const slides = m_slides.data();
    const Point start = cellOf(startIndex);

    PathNode& first = node(startIndex);
    first.g = 0;
    pushOpen(startIndex, manhattanDistance(start, goal));

    int64_t work = workDone;
    uint32_t count = m_openCount;
    // The work and the open list's length live in registers; the store and the caller see them at the end.
    const auto finish = [&](int32_t answer) {
        workDone = work;
        m_openCount = count;
        return answer;
    };
    for (;;) {
        if (count == 0)
            return finish(-1);
        if (++work > maxWork)
            return finish(-2);
        // Each expansion pushes at most four entries.
        if (count + 4 > m_open.size())
            m_open.resize(2 * (count + 4));
        OpenEntry* const heap = m_open.data();
        const int32_t q = popFrom(heap, nodes, count--);
        if (q == goalCell)
            return finish(q);
        const PathNode& qNode = nodes[static_cast<uint32_t>(q)];
        const int32_t qParent = qNode.parent;
        const int32_t qG = qNode.g;
        const Point at = cellOf(q);
        // A slide stops on the goal when the goal lies ahead of q in its column or row: how far at most it
        // goes in each direction.
        constexpr uint32_t kAnyLength = 0xFFFFFFFFu;
        const auto ahead = [](int32_t distance) { return distance > 0 ? static_cast<uint32_t>(distance) : kAnyLength; };
        uint32_t goalAhead[4] = { kAnyLength, kAnyLength, kAnyLength, kAnyLength };
        if (at.x == goal.x) {
            goalAhead[directionIndex(Direction::North)] = ahead(at.y - goal.y);
            goalAhead[directionIndex(Direction::South)] = ahead(goal.y - at.y);
        }
        if (at.y == goal.y) {
            goalAhead[directionIndex(Direction::East)] = ahead(goal.x - at.x);
            goalAhead[directionIndex(Direction::West)] = ahead(at.x - goal.x);
        }
        const int32_t toGoalX = goal.x - at.x;
        const int32_t toGoalY = goal.y - at.y;
        const uint16_t* const slide = slides + static_cast<size_t>(q) * 4;
        bool exhausted = false;
        // One direction: dx and dy the step, stride the index's step.
        const auto relax = [&](Direction direction, int32_t dx, int32_t dy, int32_t stride) {
            const int32_t d = directionIndex(direction);
            if (slide[d] == 0)
                return true;
            const auto steps = static_cast<int32_t>(std::min<uint32_t>(slide[d], goalAhead[d]));
            if (work + steps > maxWork) {
                work = maxWork + 1;
                exhausted = true;
                return false;
            }
            work += steps;
            const int32_t sIndex = q + stride * steps;
            if (sIndex == qParent)
                return true;
            const int32_t newG = qG + steps;
            PathNode& s = nodes[static_cast<uint32_t>(sIndex)];
            const bool current = s.stamp == stamp;
            if (current && s.openSlot != PathNode::kFresh && newG >= s.g)
                return true;
            const int32_t f = newG + std::abs(toGoalX - dx * steps) + std::abs(toGoalY - dy * steps);
            s.parent = q;
            s.g = newG;
            const uint64_t entry = static_cast<uint64_t>(static_cast<uint32_t>(sIndex)) << 32 | static_cast<uint32_t>(f);
            if (current && s.openSlot >= 0) {
                siftUpWord(heap, nodes, static_cast<uint32_t>(s.openSlot), entry);
            } else {
                s.stamp = stamp;
                siftUpWord(heap, nodes, count++, entry);
            }
            return true;
        };
        if (relax(Direction::North, 0, -1, -1) && relax(Direction::East, 1, 0, height)
            && relax(Direction::South, 0, 1, 1))
            relax(Direction::West, -1, 0, -height);
        if (exhausted)
            return finish(-2);
    }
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
    for (const Direction d : kDirections) {
        if (m_maze->isPassable(cell, cell + directionStep(d)))
            ++ways;
    }
    return ways > 2;
}

Ref<Path> PathFinder::findPath(const Point& start, const Point& goal)
{
    m_work = 0;
    if (!m_maze || !m_store || !m_maze->isInside(start) || !m_maze->isInside(goal))
        return nullptr;
    PathNodeStore& store = *m_store;
    store.beginSearch();

    const int32_t startIndex = store.indexOf(start);
    if (!store.mayConnect(startIndex, store.indexOf(goal)))
        return nullptr;
    const int32_t goalIndex = store.search(startIndex, goal, kMaxSearchWork, m_work);
    if (goalIndex == -1)
        return nullptr;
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
