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

void PathNodeStore::beginSearch(int32_t width, int32_t height)
{
    if (width != m_width || height != m_height) {
        m_width = width;
        m_height = height;
        m_nodes.assign(static_cast<size_t>(width) * static_cast<size_t>(height), PathNode());
        m_stamp = 0;
    }
    if (++m_stamp == 0) {
        for (PathNode& node : m_nodes)
            node.stamp = 0;
        m_stamp = 1;
    }
    m_open.clear();
    m_closed.clear();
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

uint8_t PathFinder::exitsOf(const Point& cell, PathNode& node) const
{
    if (!node.exitsKnown) {
        uint8_t exits = m_maze->testCellFlag(cell, CellFlag::WarpHole) ? kWarpBit : 0;
        for (int32_t d = Direction::North; d <= Direction::West; ++d) {
            if (isOpenStep(*m_maze, cell, d))
                exits |= static_cast<uint8_t>(1u << d);
        }
        node.exits = exits;
        node.exitsKnown = true;
    }
    return node.exits;
}

// Where two-way edges meet, a cell with a way out to the side is a junction or a corner. Across a one-way
// edge the way back does not count, so a cell with only two ways out can still branch: the slide stops
// at every cell it can turn in.
Point PathFinder::jump(const Point& from, int32_t direction, const Point& goal)
{
    PathNodeStore& store = *m_store;
    const Point step = directionVector(direction);
    const uint8_t ahead = static_cast<uint8_t>(1u << direction);
    const uint8_t sides = static_cast<uint8_t>((1u << ((direction + 1) % 4)) | (1u << ((direction + 3) % 4)));
    Point cell = from;
    uint8_t exits = exitsOf(cell, store.node(store.indexOf(cell)));
    for (;;) {
        if ((exits & ahead) == 0)
            return cell;
        const Point next = cell + step;
        const uint8_t nextExits = exitsOf(next, store.node(store.indexOf(next)));
        if (nextExits & kWarpBit)
            return cell;
        cell = next;
        exits = nextExits;
        if (++m_work > kMaxSearchWork || cell == goal || (exits & sides) != 0)
            return cell;
    }
}

namespace {

// The heap keeps the lowest f on top; among equal f the heap's own order decides.
struct OpensLater {
    bool operator()(const OpenEntry& a, const OpenEntry& b) const { return a.f > b.f; }
};
constexpr OpensLater opensLater;

} // namespace

void PathFinder::pushOpen(int32_t index)
{
    PathNode& node = m_store->node(index);
    node.inOpen = true;
    std::vector<OpenEntry>& open = m_store->open();
    open.push_back({ node.f, index });
    std::push_heap(open.begin(), open.end(), opensLater);
}

int32_t PathFinder::popOpen()
{
    std::vector<OpenEntry>& open = m_store->open();
    std::pop_heap(open.begin(), open.end(), opensLater);
    const int32_t index = open.back().index;
    open.pop_back();
    m_store->node(index).inOpen = false;
    return index;
}

void PathFinder::raiseInOpen(int32_t index)
{
    std::vector<OpenEntry>& open = m_store->open();
    const auto place = std::find_if(
        open.begin(), open.end(), [index](const OpenEntry& entry) { return entry.index == index; });
    if (place == open.end())
        return;
    place->f = m_store->node(index).f;
    // The heap's prefix up to the raised entry is a heap of its own: pushing that prefix sifts it up.
    std::push_heap(open.begin(), place + 1, opensLater);
}

Ref<Path> PathFinder::findPath(const Point& start, const Point& goal)
{
    m_work = 0;
    if (!m_maze || !m_store || !m_maze->isInside(start) || !m_maze->isInside(goal))
        return nullptr;
    PathNodeStore& store = *m_store;
    store.beginSearch(m_maze->getWidth(), m_maze->getHeight());

    const int32_t startIndex = store.indexOf(start);
    PathNode& first = store.node(startIndex);
    first.g = 0;
    first.h = manhattanDistance(start, goal);
    first.f = first.h;
    pushOpen(startIndex);

    int32_t goalIndex = -1;
    while (goalIndex < 0) {
        if (store.open().empty())
            return nullptr;
        if (++m_work > kMaxSearchWork)
            break;
        const int32_t qIndex = popOpen();
        store.closed().push_back(qIndex);
        store.node(qIndex).closed = true;
        const Point q = store.cellOf(qIndex);
        if (q == goal) {
            goalIndex = qIndex;
            break;
        }
        for (int32_t d = Direction::North; d <= Direction::West; ++d) {
            const Point c = jump(q, d, goal);
            if (m_work > kMaxSearchWork)
                break;
            if (c == q)
                continue;
            const int32_t sIndex = store.indexOf(c);
            const PathNode& parentNode = store.node(qIndex);
            if (sIndex == parentNode.parent)
                continue;
            const int32_t newG = parentNode.g + manhattanDistance(c, q);
            PathNode& s = store.node(sIndex);
            if (s.inOpen) {
                if (newG < s.g) {
                    s.g = newG;
                    s.parent = qIndex;
                    s.f = newG + s.h;
                    raiseInOpen(sIndex);
                }
            } else if (!s.closed || newG < s.g) {
                s.parent = qIndex;
                s.g = newG;
                s.h = manhattanDistance(c, goal);
                s.f = s.h + newG;
                pushOpen(sIndex);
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
