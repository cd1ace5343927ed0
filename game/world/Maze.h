#pragma once
// The grid a level is played on: square cells with flags, a floor tile and the objects standing in them,
// and a typed edge between every two neighbouring cells. It answers the movement, sight and spawning
// questions of the creatures and converts between cells and screen pixels.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "game/world/Direction.h"
#include "game/world/FollowerColor.h"

namespace game {

class GridObject;

// An edge holds the type seen when crossing it southward (horizontal edges) or eastward (vertical edges);
// crossing it northward or westward sees the type through Maze::reverseEdgeType.
// How two neighbouring cells meet. Level files keep an edge type as its number.
enum class EdgeType : int32_t {
    Wall = 0,
    Open = 1,
    OneWay = 2,
    OneWayBack = 3,
    Secret = 4,
    RevealedSecret = 5,
    Invisible = 6,
};

inline constexpr int32_t kEdgeTypeCount = 7;

constexpr int32_t edgeTypeNumber(EdgeType type)
{
    return static_cast<int32_t>(type);
}

// True for a number that is an edge type's.
constexpr bool isEdgeTypeNumber(int32_t number)
{
    return number >= 0 && number < kEdgeTypeCount;
}

namespace CellFlag {
constexpr uint32_t WarpHole = 1;
constexpr uint32_t HeroStart = 2;
constexpr uint32_t Home = 4;
} // namespace CellFlag

// Sum of the absolute differences, saturated to the 32-bit range.
inline int32_t manhattanDistance(const engine::Point& a, const engine::Point& b)
{
    const int64_t dx = int64_t { a.x } - b.x;
    const int64_t dy = int64_t { a.y } - b.y;
    const int64_t distance = (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy);
    return static_cast<int32_t>(distance < INT32_MAX ? distance : INT32_MAX);
}

class MazeEdge {
public:
    EdgeType getType() const { return m_type; }
    void setType(EdgeType type) { m_type = type; }

private:
    EdgeType m_type = EdgeType::Open;
};

class MazeCell {
public:
    using ObjectList = std::vector<engine::Ref<GridObject>>;

    MazeCell();
    ~MazeCell();
    MazeCell(MazeCell&&) noexcept;
    MazeCell& operator=(MazeCell&&) noexcept;

    void setFlag(uint32_t bits) { m_flags |= bits; }
    void clearFlag(uint32_t bits) { m_flags &= ~bits; }
    // True when any of the bits is set.
    bool hasFlag(uint32_t bits) const { return (m_flags & bits) != 0; }
    int32_t getFloorTile() const { return m_floorTile; }
    void setFloorTile(int32_t tile) { m_floorTile = tile; }
    ObjectList& getObjects() { return m_objects; }
    const ObjectList& getObjects() const { return m_objects; }
    void addObject(GridObject* object);
    // Removes every entry that is this object.
    void removeObject(GridObject* object);
    // Releases the objects and clears the flags; the floor tile stays.
    void reset();

private:
    uint32_t m_flags = 0;
    int32_t m_floorTile = 0;
    ObjectList m_objects;
};

class Maze : public virtual engine::Object {
public:
    // What getRandomFreeCell answers when no cell of the maze can take a spawn; callers skip the spawn.
    static constexpr engine::Point kNoCell { -1, -1 };
    // Sizes beyond this are cut to it: level files are untrusted.
    static constexpr int32_t kMaxSide = 1024;

    Maze();
    ~Maze() override;
    Maze(const Maze&) = delete;
    Maze& operator=(const Maze&) = delete;

    void init(int32_t width, int32_t height, int32_t cellSize, const engine::Point& gridOffset);

    int32_t getWidth() const { return m_width; }
    int32_t getHeight() const { return m_height; }
    int32_t getCellSize() const { return m_cellSize; }
    engine::Point getGridOffset() const { return m_gridOffset; }
    engine::Vec2 getHalfSize() const;

    engine::Vec2 cellToPixelXY(int32_t x, int32_t y) const;
    engine::Vec2 cellToPixel(const engine::Point& cell) const { return cellToPixelXY(cell.x, cell.y); }
    // Not clamped to the grid: a point up to a cell left of or above the grid still maps to column or row 0.
    engine::Point pixelToCell(const engine::Vec2& pixel) const;
    bool isInside(const engine::Point& cell) const;

    // The stored edge south (hEdge) or east (vEdge) of a cell inside the grid. For any other cell the
    // answer is a scratch element that reads as a wall and whose writes are dropped.
    MazeEdge& getHEdge(const engine::Point& cell);
    MazeEdge& getVEdge(const engine::Point& cell);
    // Grows on every change that may alter where a creature can go (sizes, edges, cell flags), so caches
    // of the layout know when to refill. Handing out an edge for writing counts as a change.
    uint64_t getChangeCount() const { return m_changeCount; }

    // Only neighbouring cells (one step along a row or a column) have an edge between them; any other pair
    // reads as a wall and is never written.
    EdgeType getEdgeType(const engine::Point& from, const engine::Point& to) const;
    void setEdgeType(const engine::Point& from, const engine::Point& to, EdgeType type);
    static EdgeType reverseEdgeType(EdgeType type);
    bool isPassable(const engine::Point& from, const engine::Point& to) const;
    bool hasLineOfSight(const engine::Point& a, const engine::Point& b) const;
    bool isEnclosed(const engine::Point& cell) const;

    // Writes to cells outside the grid are ignored; reads answer no flag and tile 0.
    void setCellFlag(const engine::Point& cell, uint32_t bits);
    void clearCellFlag(const engine::Point& cell, uint32_t bits);
    bool testCellFlag(const engine::Point& cell, uint32_t bits) const;
    int32_t getFloorTile(const engine::Point& cell) const;
    void setFloorTile(const engine::Point& cell, int32_t tile);

    MazeCell::ObjectList* getCellObjects(const engine::Point& cell);
    void addCellObject(const engine::Point& cell, GridObject* object);
    void removeCellObject(const engine::Point& cell, GridObject* object);
    void resetCells();

    bool isSpawnCell(const engine::Point& cell) const;
    // A random empty spawn cell; kNoCell when the maze has none.
    engine::Point getRandomFreeCell();
    // A random empty spawn cell within dx, dy of the cell (clamped to the grid), from a bounded number of
    // draws; the given cell itself when every draw misses, even if the window holds a free cell.
    engine::Point getRandomFreeCellNear(const engine::Point& cell, int32_t dx, int32_t dy);

private:
    // Column-major storage: element (x, y) lies in column x.
    template <typename T> class Grid {
    public:
        // Builds fresh elements when the element count changes; otherwise the elements stay as they were.
        void reshape(int32_t width, int32_t height);
        size_t size() const { return m_items.size(); }
        T& at(int32_t x, int32_t y) { return m_items[static_cast<size_t>(x) * m_height + y]; }
        const T& at(int32_t x, int32_t y) const { return m_items[static_cast<size_t>(x) * m_height + y]; }
        std::vector<T>& items() { return m_items; }

    private:
        std::vector<T> m_items;
        int32_t m_height = 0;
    };

    bool isFreeSpawnCell(const engine::Point& cell) const;
    bool isEdgeOrigin(const engine::Point& from) const;

    int32_t m_height = 0;
    int32_t m_width = 0;
    int32_t m_cellSize = 0;
    engine::Point m_gridOffset { 0, 0 };
    Grid<MazeEdge> m_hEdges;
    Grid<MazeEdge> m_vEdges;
    Grid<MazeCell> m_cells;
    MazeEdge m_outsideEdge;
    uint64_t m_changeCount = 0;
};

// The direction of the step from one cell to another: North, East, South or West for a step along a column
// or a row (of any length), None for no step or a diagonal one.
Direction directionFromDelta(const engine::Point& from, const engine::Point& to);

// The colour of a level file's name for it, capitalised or not ("Green", "blue"); any other name is none.
FollowerColor colorFromName(const std::string& name);

} // namespace game
