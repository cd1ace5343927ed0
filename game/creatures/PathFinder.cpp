#include "game/creatures/PathFinder.h"

#include <algorithm>
#include <utility>

#include "engine/core/App.h"
#include "game/creatures/Mover.h"

namespace game {

using engine::Point;
using engine::Ref;

namespace {

// The live stores, one per maze. Main thread only, like every search.
std::vector<PathNodeStore*>& liveStores()
{
    static std::vector<PathNodeStore*> stores;
    return stores;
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

PathNode& PathNodeStore::node(int32_t index)
{
    PathNode& node = m_nodes[static_cast<size_t>(index)];
    if (node.stamp != m_stamp) {
        node = PathNode();
        node.stamp = m_stamp;
    }
    return node;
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
// at every cell it can turn in.
bool PathFinder::canTurn(const Point& cell, int32_t direction) const
{
    const int32_t left = (direction + 3) % 4;
    const int32_t right = (direction + 1) % 4;
    return isOpenStep(*m_maze, cell, left) || isOpenStep(*m_maze, cell, right);
}

Point PathFinder::jump(const Point& from, int32_t direction, const Point& goal)
{
    const Point step = directionVector(direction);
    Point cell = from;
    for (;;) {
        const Point next = cell + step;
        if (!isOpenStep(*m_maze, cell, direction) || m_maze->testCellFlag(next, CellFlag::WarpHole))
            return cell;
        cell = next;
        if (++m_work > kMaxSearchWork || cell == goal || canTurn(cell, direction))
            return cell;
    }
}

void PathFinder::pushOpen(int32_t index)
{
    PathNodeStore& store = *m_store;
    store.node(index).inOpen = true;
    std::vector<int32_t>& open = store.open();
    open.push_back(index);
    std::push_heap(open.begin(), open.end(),
        [&store](int32_t a, int32_t b) { return store.node(a).f > store.node(b).f; });
}

int32_t PathFinder::popOpen()
{
    PathNodeStore& store = *m_store;
    std::vector<int32_t>& open = store.open();
    std::pop_heap(open.begin(), open.end(),
        [&store](int32_t a, int32_t b) { return store.node(a).f > store.node(b).f; });
    const int32_t index = open.back();
    open.pop_back();
    store.node(index).inOpen = false;
    return index;
}

void PathFinder::raiseInOpen(int32_t index)
{
    PathNodeStore& store = *m_store;
    std::vector<int32_t>& open = store.open();
    const auto place = std::find(open.begin(), open.end(), index);
    if (place == open.end())
        return;
    // The heap's prefix up to the raised node is a heap of its own: pushing that prefix sifts it up.
    std::push_heap(open.begin(), place + 1,
        [&store](int32_t a, int32_t b) { return store.node(a).f > store.node(b).f; });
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
            engine::getApp()->log("PathFinder: a search from %s to %s gave up after %lld steps of work: no way\n",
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
