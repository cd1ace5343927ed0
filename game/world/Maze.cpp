/*
 * Answers movement, sight and spawn questions from three grids of one shape: the edges south of
 * each cell, the edges east of it, and the cells themselves. The grids are empty until init has
 * run. Questions about crossing go through getEdgeType, which finds the stored edge and swaps the
 * one-way types for a step north or west; passability, sight and enclosure build on it. Changes to
 * size, edges or flags raise m_changeCount, while setting a floor tile or adding or removing an
 * object does not.
 */
#include "game/world/Maze.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/App.h"
#include "engine/core/Random.h"
#include "game/world/GridObject.h"

namespace game {

using engine::Point;
using engine::Vec2;

namespace {

// Enough draws to find a free cell quickly in any maze that is not nearly full; a full scan follows.
constexpr int32_t kRandomCellDraws = 1000;
// No full scan follows these draws: after the last miss the caller gets its own cell back.
constexpr int32_t kNearCellDraws = 30;

// Decides what closes a cell in for isEnclosed. One-way, invisible and revealed secret edges do
// not count, although some of them stop movement.
bool isBlockingSide(EdgeType type)
{
    return type == EdgeType::Wall || type == EdgeType::Secret;
}

} // namespace

// These are defined here because the header only forward-declares GridObject, and releasing the
// Ref entries needs the full type.
MazeCell::MazeCell() = default;
MazeCell::~MazeCell() = default;
MazeCell::MazeCell(MazeCell&&) noexcept = default;
MazeCell& MazeCell::operator=(MazeCell&&) noexcept = default;

void MazeCell::addObject(GridObject* object)
{
    // Nothing checks for an existing entry, so an object added twice is listed twice.
    m_objects.emplace_back(object);
}

void MazeCell::removeObject(GridObject* object)
{
    std::erase_if(
        m_objects, [object](const engine::Ref<GridObject>& entry) { return entry.get() == object; });
}

void MazeCell::reset()
{
    m_objects.clear();
    m_flags = 0;
}

template <typename T> void Maze::Grid<T>::reshape(int32_t width, int32_t height)
{
    // Only the count is compared. Going from 4 x 6 to 6 x 4 keeps all 24 elements, but index 5
    // then means cell (1, 1) instead of (0, 5).
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (count != m_items.size()) {
        // Without the clear, resize would keep the old leading elements instead of building fresh
        // ones.
        m_items.clear();
        m_items.resize(count);
    }
    // The height is the stride that at() multiplies by, so it must follow the new shape even when
    // the elements stay.
    m_height = height;
}

Maze::Maze() = default;
Maze::~Maze() = default;

void Maze::init(int32_t width, int32_t height, int32_t cellSize, const Point& gridOffset)
{
    // A negative size becomes 0, which gives an empty maze with every cell outside it.
    const int32_t clampedWidth = std::clamp(width, 0, kMaxSide);
    const int32_t clampedHeight = std::clamp(height, 0, kMaxSide);
    if ((clampedWidth != width || clampedHeight != height) && engine::getApp())
        engine::getApp()->log(
            "Maze::init: size %d x %d cut to %d x %d\n", width, height, clampedWidth, clampedHeight);
    ++m_changeCount;
    m_width = clampedWidth;
    m_height = clampedHeight;
    m_cellSize = cellSize;
    m_gridOffset = gridOffset;
    m_hEdges.reshape(m_width, m_height);
    m_vEdges.reshape(m_width, m_height);
    m_cells.reshape(m_width, m_height);
    // Edges that reshape kept still hold their old types, so all are opened here. Kept cells are
    // not touched: their flags and objects last until resetCells.
    for (MazeEdge& edge : m_hEdges.items())
        edge.setType(EdgeType::Open);
    for (MazeEdge& edge : m_vEdges.items())
        edge.setType(EdgeType::Open);
}

Vec2 Maze::getHalfSize() const
{
    return { static_cast<float>(m_width) * static_cast<float>(m_cellSize) * 0.5f,
        static_cast<float>(m_height) * static_cast<float>(m_cellSize) * 0.5f };
}

Vec2 Maze::cellToPixelXY(int32_t x, int32_t y) const
{
    // The sums are 64-bit so that large cell numbers or offsets cannot overflow. With offset 10
    // and cell size 40, column 2 has its centre at 10 + 80 + 20 = 110.
    const int64_t half = m_cellSize / 2;
    const int64_t px = int64_t { m_gridOffset.x } + int64_t { x } * m_cellSize + half;
    const int64_t py = int64_t { m_gridOffset.y } + int64_t { y } * m_cellSize + half;
    return { static_cast<float>(px), static_cast<float>(py) };
}

Point Maze::pixelToCell(const Vec2& pixel) const
{
    if (m_cellSize <= 0)
        return kNoCell;
    const float size = static_cast<float>(m_cellSize);
    const auto toCell = [size](float p, int32_t offset) {
        // The two halves cancel, leaving the distance from the grid's offset in cells. With offset
        // 10 and size 40, pixel 110 gives 2.5 and so column 2; pixel -20 gives -0.75, which the
        // cast truncates to 0.
        const float f = (p - static_cast<float>(offset) - 0.5f * size) / size + 0.5f;
        // Converting NaN to an integer is undefined, so it becomes -1, a column or row outside the
        // grid.
        if (std::isnan(f))
            return int32_t { -1 };
        // Keeps the truncation inside the range of int32.
        constexpr float kLimit = 2147483520.0f;
        return static_cast<int32_t>(std::clamp(f, -kLimit, kLimit));
    };
    return { toCell(pixel.x, m_gridOffset.x), toCell(pixel.y, m_gridOffset.y) };
}

bool Maze::isInside(const Point& cell) const
{
    return cell.x >= 0 && cell.x < m_width && cell.y >= 0 && cell.y < m_height;
}

MazeEdge& Maze::getHEdge(const Point& cell)
{
    ++m_changeCount;
    if (!isInside(cell)) {
        // The scratch edge is shared by both getters and an earlier caller may have written to it,
        // so it is made a wall again on each request.
        m_outsideEdge.setType(EdgeType::Wall);
        return m_outsideEdge;
    }
    return m_hEdges.at(cell.x, cell.y);
}

MazeEdge& Maze::getVEdge(const Point& cell)
{
    ++m_changeCount;
    if (!isInside(cell)) {
        m_outsideEdge.setType(EdgeType::Wall);
        return m_outsideEdge;
    }
    return m_vEdges.at(cell.x, cell.y);
}

// A move may start one column right of or one row below the grid: the renderer asks whether those outside
// cells are enclosed to decide on the right and bottom border walls.
bool Maze::isEdgeOrigin(const Point& from) const
{
    return from.x >= 0 && from.x <= m_width && from.y >= 0 && from.y <= m_height;
}

EdgeType Maze::getEdgeType(const Point& from, const Point& to) const
{
    // With the target inside, a start just beyond the right or bottom border can only step west or
    // north, and those steps read the target's own edge. In a maze 10 wide, (10, 3) to (9, 3)
    // reads the east edge of (9, 3). The checks also keep the subtraction below from overflowing.
    if (!isInside(to) || !isEdgeOrigin(from))
        return EdgeType::Wall;
    const Point d = to - from;
    if (std::abs(d.x) + std::abs(d.y) != 1)
        return EdgeType::Wall;
    if (d.y > 0)
        return m_hEdges.at(from.x, from.y).getType();
    if (d.y < 0)
        return reverseEdgeType(m_hEdges.at(from.x, to.y).getType());
    if (d.x > 0)
        return m_vEdges.at(from.x, from.y).getType();
    return reverseEdgeType(m_vEdges.at(to.x, from.y).getType());
}

void Maze::setEdgeType(const Point& from, const Point& to, EdgeType type)
{
    if (!isInside(to) || !isEdgeOrigin(from))
        return;
    const Point d = to - from;
    if (std::abs(d.x) + std::abs(d.y) != 1)
        return;
    // Counted only once the pair is known to share an edge, so an ignored call does not make
    // caches refill.
    ++m_changeCount;
    if (d.y > 0)
        m_hEdges.at(from.x, from.y).setType(type);
    else if (d.y < 0)
        m_hEdges.at(to.x, to.y).setType(type);
    else if (d.x > 0)
        m_vEdges.at(from.x, from.y).setType(type);
    else
        m_vEdges.at(to.x, to.y).setType(type);
}

EdgeType Maze::reverseEdgeType(EdgeType type)
{
    if (type == EdgeType::OneWay)
        return EdgeType::OneWayBack;
    if (type == EdgeType::OneWayBack)
        return EdgeType::OneWay;
    return type;
}

// Depends on the direction of the step. If the edge between (2, 3) and (2, 4) is stored as OneWay,
// going south passes, while going north reads OneWayBack and is refused.
bool Maze::isPassable(const Point& from, const Point& to) const
{
    const EdgeType type = getEdgeType(from, to);
    return type == EdgeType::Open || type == EdgeType::OneWay;
}

// Sight runs only along one row or column. The walk goes from the lower coordinate to the higher
// whichever way a looks, so edges are read as stored, and forward tells whether a looks that way
// too. From (5, 2) to (2, 2) it checks the edges 2-3, 3-4 and 4-5 with forward false.
bool Maze::hasLineOfSight(const Point& a, const Point& b) const
{
    const bool sameColumn = a.x == b.x;
    if (!sameColumn && a.y != b.y)
        return false;
    // A cell sees itself even when it is a warp hole, because this comes before the flag test.
    if (a == b)
        return true;
    const int32_t lo = sameColumn ? std::min(a.y, b.y) : std::min(a.x, b.x);
    const int32_t hi = sameColumn ? std::max(a.y, b.y) : std::max(a.x, b.x);
    const bool forward = lo == (sameColumn ? a.y : a.x);
    // Every step leaving the grid reads as a wall, so the walk ends within one grid length.
    for (int64_t i = lo; i < hi; ++i) {
        const int32_t step = static_cast<int32_t>(i);
        const Point near = sameColumn ? Point(a.x, step) : Point(step, a.y);
        const Point far = sameColumn ? Point(a.x, step + 1) : Point(step + 1, a.y);
        // Both ends count, so a warp hole under a or b blocks sight as well as one between them.
        if (testCellFlag(near, CellFlag::WarpHole) || testCellFlag(far, CellFlag::WarpHole))
            return false;
        switch (getEdgeType(near, far)) {
        case EdgeType::Wall:
        case EdgeType::Secret:
        case EdgeType::RevealedSecret:
        case EdgeType::Invisible:
            return false;
        case EdgeType::OneWay:
            if (!forward)
                return false;
            break;
        case EdgeType::OneWayBack:
            if (forward)
                return false;
            break;
        default:
            break;
        }
    }
    return true;
}

// Neighbours outside the grid read as walls, so the corner cell (0, 0) is enclosed as soon as its
// east and south edges are walls or secrets.
bool Maze::isEnclosed(const Point& cell) const
{
    return isBlockingSide(getEdgeType(cell, Point(cell.x + 1, cell.y)))
        && isBlockingSide(getEdgeType(cell, Point(cell.x - 1, cell.y)))
        && isBlockingSide(getEdgeType(cell, Point(cell.x, cell.y - 1)))
        && isBlockingSide(getEdgeType(cell, Point(cell.x, cell.y + 1)));
}

void Maze::setCellFlag(const Point& cell, uint32_t bits)
{
    if (isInside(cell)) {
        m_cells.at(cell.x, cell.y).setFlag(bits);
        ++m_changeCount;
    }
}

void Maze::clearCellFlag(const Point& cell, uint32_t bits)
{
    if (isInside(cell)) {
        m_cells.at(cell.x, cell.y).clearFlag(bits);
        ++m_changeCount;
    }
}

bool Maze::testCellFlag(const Point& cell, uint32_t bits) const
{
    return isInside(cell) && m_cells.at(cell.x, cell.y).hasFlag(bits);
}

int32_t Maze::getFloorTile(const Point& cell) const
{
    return isInside(cell) ? m_cells.at(cell.x, cell.y).getFloorTile() : 0;
}

void Maze::setFloorTile(const Point& cell, int32_t tile)
{
    if (isInside(cell))
        m_cells.at(cell.x, cell.y).setFloorTile(tile);
}

// Gives the live list, not a copy. An init that changes the number of cells destroys it, so the
// pointer must not be kept across one.
MazeCell::ObjectList* Maze::getCellObjects(const Point& cell)
{
    return isInside(cell) ? &m_cells.at(cell.x, cell.y).getObjects() : nullptr;
}

void Maze::addCellObject(const Point& cell, GridObject* object)
{
    if (isInside(cell))
        m_cells.at(cell.x, cell.y).addObject(object);
}

void Maze::removeCellObject(const Point& cell, GridObject* object)
{
    if (isInside(cell))
        m_cells.at(cell.x, cell.y).removeObject(object);
}

void Maze::resetCells()
{
    ++m_changeCount;
    for (int32_t y = 0; y < m_height; ++y) {
        for (int32_t x = 0; x < m_width; ++x)
            m_cells.at(x, y).reset();
    }
}

bool Maze::isSpawnCell(const Point& cell) const
{
    if (!isInside(cell))
        return false;
    const MazeCell& mazeCell = m_cells.at(cell.x, cell.y);
    // Objects in the cell are not looked at here; isFreeSpawnCell adds that test.
    return mazeCell.getFloorTile() <= 5 && !isEnclosed(cell) && !mazeCell.hasFlag(CellFlag::Home);
}

bool Maze::isFreeSpawnCell(const Point& cell) const
{
    return isSpawnCell(cell) && m_cells.at(cell.x, cell.y).getObjects().empty();
}

Point Maze::getRandomFreeCell()
{
    if (m_width > 0 && m_height > 0) {
        for (int32_t draw = 0; draw < kRandomCellDraws; ++draw) {
            const int32_t x = engine::randomInt(0, m_width - 1);
            const int32_t y = engine::randomInt(0, m_height - 1);
            if (isFreeSpawnCell(Point(x, y)))
                return { x, y };
        }
        // The scan finds a free cell if there is one, but takes the first by rows from the top
        // left, so its answer is not random.
        for (int32_t y = 0; y < m_height; ++y) {
            for (int32_t x = 0; x < m_width; ++x) {
                if (isFreeSpawnCell(Point(x, y)))
                    return { x, y };
            }
        }
    }
    if (engine::getApp())
        engine::getApp()->log("Maze::getRandomFreeCell: no free cell in the maze\n");
    return kNoCell;
}

Point Maze::getRandomFreeCellNear(const Point& cell, int32_t dx, int32_t dy)
{
    // With a side of 0 the upper bounds below would be -1, less than the lower bound, which
    // std::clamp does not allow.
    if (m_width <= 0 || m_height <= 0)
        return cell;
    // Bounding the range also keeps the negations below from overflowing on the smallest int32.
    const int32_t rangeX = std::clamp(dx, -kMaxSide, kMaxSide);
    const int32_t rangeY = std::clamp(dy, -kMaxSide, kMaxSide);
    const auto clampX
        = [this](int64_t x) { return static_cast<int32_t>(std::clamp<int64_t>(x, 0, m_width - 1)); };
    const auto clampY
        = [this](int64_t y) { return static_cast<int32_t>(std::clamp<int64_t>(y, 0, m_height - 1)); };
    for (int32_t draw = 0; draw < kNearCellDraws; ++draw) {
        const int32_t ox = engine::randomInt(-rangeX, rangeX);
        const int32_t oy = engine::randomInt(-rangeY, rangeY);
        // Draws past the border land on it, so border cells come up more often: in a maze 10 wide,
        // column 9 plus 3 gives 9 again.
        const Point candidate(clampX(int64_t { cell.x } + ox), clampY(int64_t { cell.y } + oy));
        if (isFreeSpawnCell(candidate))
            return candidate;
    }
    return cell;
}

Direction directionFromDelta(const Point& from, const Point& to)
{
    // Widened before subtracting so that distant coordinates cannot overflow. A smaller y lies
    // north.
    const int64_t dx = int64_t { to.x } - from.x;
    const int64_t dy = int64_t { to.y } - from.y;
    if (dx == 0 && dy < 0)
        return Direction::North;
    if (dx > 0 && dy == 0)
        return Direction::East;
    if (dx == 0 && dy > 0)
        return Direction::South;
    if (dx < 0 && dy == 0)
        return Direction::West;
    return Direction::None;
}

FollowerColor colorFromName(const std::string& name)
{
    // Compares two stored spellings per colour instead of folding case, so other capitalisation
    // does not match.
    for (const FollowerColorRow& row : kFollowerColorRows)
        if (name == row.name || name == row.lowerName)
            return row.color;
    return FollowerColor::None;
}

} // namespace game
