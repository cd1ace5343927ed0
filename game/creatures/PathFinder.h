#pragma once
// Shortest ways through the maze in steps, by A* over the corridors: from each cell the search slides
// straight on until a cell where it can turn, the goal or the last cell before something that stops it, so
// nodes exist only at junctions, corners, dead ends and the goal. Costs are cell counts, the estimate is the
// Manhattan distance.
//
// A maze may be 1024 cells on a side, so every finder on one maze shares one node store, and a search does
// a bounded amount of work (far more than any 64 x 64 maze needs) before it answers "no way".

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "game/creatures/Path.h"
#include "game/world/Maze.h"

namespace game {

struct PathNode {
    // Values of openSlot for a node that is not in the open list.
    static constexpr int32_t kFresh = -1;
    static constexpr int32_t kClosed = -2;

    int32_t parent = -1;
    int32_t g = 0;
    // The node's place in the open list, or kFresh (never opened) or kClosed (taken from the open list).
    int32_t openSlot = kFresh;
    // The search that last touched the node; older values read as a fresh node.
    uint32_t stamp = 0;
};

// An entry of the open list, ordered by f; the f of a node's entry is the node's f.
struct OpenEntry {
    int32_t f;
    int32_t index;
};

// The nodes of one maze's cells with the open list, and what the maze's layout answers every search the
// same way until it changes: how far a slide from each cell in each direction goes, and which cells hang
// together at all (over edges crossable in either sense). Scratch space that the searches on that maze
// take in turn (main thread only).
class PathNodeStore : public virtual engine::Object {
public:
    // The store of the maze, made on first use; it lives while a finder holds it.
    static engine::Ref<PathNodeStore> forMaze(const Maze& maze);

    ~PathNodeStore() override;
    PathNodeStore(const PathNodeStore&) = delete;
    PathNodeStore& operator=(const PathNodeStore&) = delete;

    // Starts a new search over the maze's cells as fresh nodes; the layout is read again when the maze
    // changed since the last search.
    void beginSearch();
    int32_t getWidth() const { return m_width; }
    int32_t getHeight() const { return m_height; }
    int32_t indexOf(const engine::Point& cell) const { return cell.x * m_height + cell.y; }
    // The column by a multiplication with the height's reciprocal, exact for every index of a maze.
    engine::Point cellOf(int32_t index) const
    {
        const auto x = static_cast<int32_t>((static_cast<uint64_t>(index) * m_heightReciprocal) >> kReciprocalShift);
        return { x, index - x * m_height };
    }
    PathNode& node(int32_t index)
    {
        PathNode& node = m_nodes[static_cast<size_t>(index)];
        if (node.stamp != m_stamp) {
            node = PathNode();
            node.stamp = m_stamp;
        }
        return node;
    }
    // The cells a slide from the cell in the direction crosses before it stops, the goal aside: at the end
    // of the corridor, at a cell where it can turn, or before a warp hole; 0 when the first step is barred.
    int32_t slideLength(int32_t index, Direction direction) const
    {
        return m_slides[static_cast<size_t>(index) * 4 + directionIndex(direction)];
    }
    // False when no way can lead from one cell to the other, whatever the one-way edges allow.
    bool mayConnect(int32_t a, int32_t b) const
    {
        return m_parts[static_cast<size_t>(a)] == m_parts[static_cast<size_t>(b)];
    }

    bool isOpenEmpty() const { return m_openCount == 0; }
    // Puts a node into the open list, lowers the f of one already there (never raises it), takes out the
    // one with the lowest f and marks it closed. Among equal f the order is that of the standard library's
    // binary heap, so the same search always takes its nodes in the same order.
    void pushOpen(int32_t index, int32_t f)
    {
        reserveOpen(1);
        siftUp(m_open.data(), m_nodes.data(), m_openCount++, { f, index });
    }
    void lowerInOpen(int32_t index, int32_t f)
    {
        const int32_t slot = m_nodes[static_cast<size_t>(index)].openSlot;
        if (slot >= 0)
            siftUp(m_open.data(), m_nodes.data(), static_cast<uint32_t>(slot), { f, index });
    }
    int32_t popOpen();
    // The A* search of the finder from start to goal, both inside the maze and hanging together, within
    // the work bound: the goal's index, or -1 when the open list ran dry, or -2 when the work ran out.
    // work counts what it did.
    int32_t search(int32_t start, const engine::Point& goal, int64_t maxWork, int64_t& work);
    // True the first time only: the store's searches report running out of work once.
    bool takeFirstExhaustion();

private:
    // Indices stay below 2^20 and heights up to 2^10, so a 40-bit reciprocal leaves no rounding error.
    static constexpr int kReciprocalShift = 40;
    static_assert(static_cast<int64_t>(Maze::kMaxSide) * Maze::kMaxSide <= (int64_t { 1 } << 20));

    explicit PathNodeStore(const Maze* maze);

    void readLayout();
    // Room in the open list for count more entries.
    void reserveOpen(uint32_t count)
    {
        if (m_openCount + count > m_open.size())
            m_open.resize(std::max<size_t>(64, 2 * (m_openCount + count)));
    }
    // The heap's moves on its entries and the slots of their nodes, with pointers held in registers by
    // the search.
    static void siftUp(OpenEntry* heap, PathNode* nodes, uint32_t hole, OpenEntry entry)
    {
        uint64_t word;
        std::memcpy(&word, &entry, sizeof word);
        siftUpWord(heap, nodes, hole, word);
    }
    // As siftUp, with the entry as one word: f in the low half, the index in the high half.
    static void siftUpWord(OpenEntry* heap, PathNode* nodes, size_t hole, uint64_t entry)
    {
        static_assert(sizeof(OpenEntry) == 8 && std::endian::native == std::endian::little);
        const auto f = static_cast<int32_t>(static_cast<uint32_t>(entry));
        while (hole > 0) {
            const size_t parent = (hole - 1) / 2;
            uint64_t above;
            std::memcpy(&above, heap + parent, sizeof above);
            if (static_cast<int32_t>(static_cast<uint32_t>(above)) <= f)
                break;
            std::memcpy(heap + hole, &above, sizeof above);
            nodes[above >> 32].openSlot = static_cast<int32_t>(hole);
            hole = parent;
        }
        std::memcpy(heap + hole, &entry, sizeof entry);
        nodes[entry >> 32].openSlot = static_cast<int32_t>(hole);
    }
    // Takes the top of a heap of size entries (at least one) and closes its node.
    [[gnu::always_inline]] static inline int32_t popFrom(OpenEntry* heap, PathNode* nodes, uint32_t size);

    const Maze* m_maze;
    int32_t m_width = 0;
    int32_t m_height = 0;
    uint64_t m_heightReciprocal = 0;
    uint32_t m_stamp = 0;
    // The maze's change count the layout was read at; none read yet while unset.
    uint64_t m_layoutChangeCount = 0;
    bool m_layoutValid = false;
    std::vector<PathNode> m_nodes;
    // Four slide lengths per cell, in direction order.
    std::vector<uint16_t> m_slides;
    // A label per cell; cells with different labels have no way between them.
    std::vector<int32_t> m_parts;
    // The open list's entries, m_openCount of them in use; the rest is room to grow into.
    std::vector<OpenEntry> m_open;
    uint32_t m_openCount = 0;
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
    const Maze* m_maze = nullptr;
    engine::Ref<PathNodeStore> m_store;
    int64_t m_work = 0;
};

} // namespace game
