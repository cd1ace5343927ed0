#pragma once
// Shortest ways through the maze in steps, by A* over the corridors: from each cell the search slides
// straight on until a cell where it can turn, the goal or the last cell before something that stops it, so
// nodes exist only at junctions, corners, dead ends and the goal. Costs are cell counts, the estimate is the
// Manhattan distance.
//
// A maze may be 1024 cells on a side, so every finder on one maze shares one node store, and a search does
// a bounded amount of work (far more than any 64 x 64 maze needs) before it answers "no way".

#include <cstdint>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "game/creatures/Path.h"
#include "game/world/Maze.h"

namespace game {

struct PathNode {
    int32_t parent = -1;
    int32_t g = 0;
    int32_t h = 0;
    // The node's place in the open list, -1 when it is not there.
    int32_t openSlot = -1;
    // The search that last touched the node; older values read as a fresh node.
    uint32_t stamp = 0;
    bool closed = false;
};

// An entry of the open list, ordered by f; the f of a node's entry is the node's f.
struct OpenEntry {
    int32_t f;
    int32_t index;
};

// The nodes of one maze's cells with the open list, and the ways out of each cell as the maze last read:
// scratch space that the searches on that maze take in turn (main thread only).
class PathNodeStore : public virtual engine::Object {
public:
    // Bits of exitsAt: bit d when the edge in direction d can be crossed, kWarpBit for a warp hole.
    static constexpr uint8_t kWarpBit = 16;

    // The store of the maze, made on first use; it lives while a finder holds it.
    static engine::Ref<PathNodeStore> forMaze(const Maze& maze);

    ~PathNodeStore() override;
    PathNodeStore(const PathNodeStore&) = delete;
    PathNodeStore& operator=(const PathNodeStore&) = delete;

    // Starts a new search over the maze's cells as fresh nodes; the ways out are read again when the
    // maze changed since the last search.
    void beginSearch();
    int32_t getWidth() const { return m_width; }
    int32_t getHeight() const { return m_height; }
    int32_t indexOf(const engine::Point& cell) const { return cell.x * m_height + cell.y; }
    engine::Point cellOf(int32_t index) const { return { index / m_height, index % m_height }; }
    PathNode& node(int32_t index)
    {
        PathNode& node = m_nodes[static_cast<size_t>(index)];
        if (node.stamp != m_stamp) {
            node = PathNode();
            node.stamp = m_stamp;
        }
        return node;
    }
    uint8_t exitsAt(int32_t index)
    {
        const uint8_t exits = m_exits[static_cast<size_t>(index)];
        return (exits & kExitsKnown) != 0 ? exits : readExits(index);
    }

    bool isOpenEmpty() const { return m_open.empty(); }
    // Puts a node into the open list, lowers the f of one already there (never raises it), takes out the
    // one with the lowest f. Among equal f the order is that of the standard library's binary heap, so the
    // same search always takes its nodes in the same order.
    void pushOpen(int32_t index, int32_t f);
    void lowerInOpen(int32_t index, int32_t f);
    int32_t popOpen();
    // True the first time only: the store's searches report running out of work once.
    bool takeFirstExhaustion();

private:
    static constexpr uint8_t kExitsKnown = 32;

    explicit PathNodeStore(const Maze* maze);

    uint8_t readExits(int32_t index);
    void placeOpen(int32_t slot, const OpenEntry& entry);
    void siftUp(int32_t hole, const OpenEntry& entry);

    const Maze* m_maze;
    int32_t m_width = 0;
    int32_t m_height = 0;
    uint32_t m_stamp = 0;
    // The maze's change count the ways out were read at; none read yet while unset.
    uint64_t m_exitsChangeCount = 0;
    bool m_exitsValid = false;
    std::vector<PathNode> m_nodes;
    std::vector<uint8_t> m_exits;
    std::vector<OpenEntry> m_open;
    bool m_exhausted = false;
};

class PathFinder {
public:
    // Work a search may do, counted as nodes taken from the open list plus cells slid over, before it
    // gives up. A 64 x 64 maze takes each of its 4096 nodes once and slides into each cell at most once from
    // each side: 5 x 4096 at most, not two thirds of the bound.
    static constexpr int64_t kMaxSearchWork = 2 * 4 * 64 * 64;

    PathFinder() = default;

    // Keeps the maze (which must outlive the finder) and takes its node store.
    void resizeToMaze(const Maze& maze);
    // A new path from goal back to start, or null when the goal cannot be reached, when either cell lies
    // outside the maze, or when the search ran out of work.
    engine::Ref<Path> findPath(const engine::Point& start, const engine::Point& goal);
    // More than two of the four neighbours can be entered.
    bool isJunction(const engine::Point& cell) const;
    // The work the last search did (see kMaxSearchWork).
    int64_t getLastSearchWork() const { return m_work; }

private:
    // The cell index a slide from the cell stops at, and the cells slid over.
    int32_t jump(int32_t from, int32_t direction, int32_t goal, int32_t& steps);

    const Maze* m_maze = nullptr;
    engine::Ref<PathNodeStore> m_store;
    int64_t m_work = 0;
};

} // namespace game
