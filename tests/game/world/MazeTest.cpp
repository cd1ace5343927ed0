/*
 * Checks the maze grid: walls and passages between cells, line of sight, enclosure, pixel
 * conversion, cell contents and the choice of random free cells, plus the direction and follower
 * colour helpers. A test typically builds a maze, writes edges, flags or floor tiles into it and
 * compares the answers with a table of cases. A cell stores its south edge (getHEdge) and its east
 * edge (getVEdge); its north and west sides are read from the neighbour's edge with the one-way
 * types swapped. Off-grid cells are tried in many tests, because the maze answers them with fixed
 * values. Tests whose outcome hangs on random draws seed the generator first.
 */
#include "game/world/Maze.h"

#include <climits>
#include <gtest/gtest.h>
#include <iterator>

#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "game/world/GridObject.h"
#include "support/ColourIndex.h"
#include "support/FakeApp.h"

namespace {

using engine::Point;
using engine::Ref;
using engine::Vec2;
using game::Direction;
using game::Maze;
using EdgeType = game::EdgeType;
namespace CellFlag = game::CellFlag;

// Gives a maze with cells of 32 pixels and its corner at pixel (0, 0). Right after init the stored
// edges are Open and the floor tiles are 0, so a test writes just what should differ from that.
Ref<Maze> makeMaze(int32_t width, int32_t height)
{
    Ref<Maze> maze = new Maze();
    maze->init(width, height, 32, Point(0, 0));
    return maze;
}

// A maze whose every cell has a floor that nothing spawns on.
Ref<Maze> makeBlockedMaze(int32_t width, int32_t height)
{
    // Floor tile 9 keeps a cell from counting as free, so a test can later free a chosen cell by
    // writing tile 0 into it.
    Ref<Maze> maze = makeMaze(width, height);
    for (int32_t x = 0; x < width; ++x) {
        for (int32_t y = 0; y < height; ++y)
            maze->setFloorTile(Point(x, y), 9);
    }
    return maze;
}

// Walls on every side of every cell: only what a test opens lets anything through.
void closeAll(Maze& maze)
{
    // Two edges per cell are enough: a cell's north and west sides are the south and east edges of
    // its neighbours, and along the top and left border, where there is no neighbour, the maze
    // answers Wall by itself.
    for (int32_t x = 0; x < maze.getWidth(); ++x) {
        for (int32_t y = 0; y < maze.getHeight(); ++y) {
            maze.getHEdge(Point(x, y)).setType(EdgeType::Wall);
            maze.getVEdge(Point(x, y)).setType(EdgeType::Wall);
        }
    }
}

// Before init the grid has width 0, so even cell (0, 0) lies outside it. The queries must still
// answer: Wall for an edge, null for the object list and kNoCell for a pixel.
TEST(Maze, EmptyMazeAnswersWalls)
{
    Maze maze;
    EXPECT_EQ(maze.getWidth(), 0);
    EXPECT_EQ(maze.getEdgeType(Point(0, 0), Point(1, 0)), EdgeType::Wall);
    EXPECT_EQ(maze.getCellObjects(Point(0, 0)), nullptr);
    EXPECT_EQ(maze.pixelToCell(Vec2(5, 5)), Maze::kNoCell);
}

TEST(Maze, EdgeTypesSeenFromBothSides)
{
    // Only 2 and 3 change when seen from the other side: an edge stored as 2 reads as 2 going
    // south or east and as 3 going north or west. Types 1 and 2 as read let a move through; types
    // 0, 3, 4, 5 and 6 block it.
    struct Case {
        int32_t stored;
        int32_t forward;
        int32_t backward;
        bool passForward;
        bool passBackward;
    } cases[] = {
        { 0, 0, 0, false, false },
        { 1, 1, 1, true, true },
        { 2, 2, 3, true, false },
        { 3, 3, 2, false, true },
        { 4, 4, 4, false, false },
        { 5, 5, 5, false, false },
        { 6, 6, 6, false, false },
    };
    for (const Case& c : cases) {
        Ref<Maze> maze = makeMaze(3, 4);
        // The H edge of (1, 1) lies between (1, 1) and (1, 2), and the V edge of (1, 2) between
        // (1, 2) and (2, 2), so one stored number is checked along both axes.
        maze->getHEdge(Point(1, 1)).setType(static_cast<EdgeType>(c.stored));
        maze->getVEdge(Point(1, 2)).setType(static_cast<EdgeType>(c.stored));
        // South and east read the stored value, north and west its reverse.
        EXPECT_EQ(game::edgeTypeNumber(maze->getEdgeType(Point(1, 1), Point(1, 2))), c.forward) << c.stored;
        EXPECT_EQ(game::edgeTypeNumber(maze->getEdgeType(Point(1, 2), Point(1, 1))), c.backward) << c.stored;
        EXPECT_EQ(game::edgeTypeNumber(maze->getEdgeType(Point(1, 2), Point(2, 2))), c.forward) << c.stored;
        EXPECT_EQ(game::edgeTypeNumber(maze->getEdgeType(Point(2, 2), Point(1, 2))), c.backward) << c.stored;
        EXPECT_EQ(maze->isPassable(Point(1, 1), Point(1, 2)), c.passForward) << c.stored;
        EXPECT_EQ(maze->isPassable(Point(1, 2), Point(1, 1)), c.passBackward) << c.stored;
        EXPECT_EQ(maze->isPassable(Point(1, 2), Point(2, 2)), c.passForward) << c.stored;
        EXPECT_EQ(maze->isPassable(Point(2, 2), Point(1, 2)), c.passBackward) << c.stored;
        // The static helper must agree with what getEdgeType does for a north or west read, as
        // other tests build their expected values with it.
        EXPECT_EQ(game::edgeTypeNumber(Maze::reverseEdgeType(static_cast<EdgeType>(c.stored))), c.backward);
    }
}

// setEdgeType only uses the two cells to find the edge and does not turn the type round for a
// north or west move. Writing a one-way type and reading it with the same two cells therefore
// gives the reverse type for those directions.
TEST(Maze, WritesStoreTheValueUnchangedWhateverTheDirection)
{
    Ref<Maze> maze = makeMaze(3, 4);
    // Cell (1, 2) to (1, 1) is a move north, so the edge is the south one of (1, 1). OneWay is
    // stored as given, and the same move then reads OneWayBack.
    maze->setEdgeType(Point(1, 2), Point(1, 1), EdgeType::OneWay);
    EXPECT_EQ(maze->getHEdge(Point(1, 1)).getType(), EdgeType::OneWay);
    EXPECT_EQ(maze->getEdgeType(Point(1, 2), Point(1, 1)), EdgeType::OneWayBack);
    maze->setEdgeType(Point(2, 0), Point(1, 0), EdgeType::OneWayBack);
    EXPECT_EQ(maze->getVEdge(Point(1, 0)).getType(), EdgeType::OneWayBack);
    maze->setEdgeType(Point(0, 3), Point(0, 2), EdgeType::Secret);
    EXPECT_EQ(maze->getHEdge(Point(0, 2)).getType(), EdgeType::Secret);
    maze->setEdgeType(Point(0, 0), Point(1, 0), EdgeType::Invisible);
    EXPECT_EQ(maze->getVEdge(Point(0, 0)).getType(), EdgeType::Invisible);
}

// Follows one edge through hiding and revealing. A Secret edge still counts as a wall for
// isEnclosed, while a RevealedSecret edge does not, although it goes on blocking the move.
TEST(Maze, SecretWallReadsTheSameFromBothSides)
{
    Ref<Maze> maze = makeMaze(3, 3);
    closeAll(*maze);
    maze->setEdgeType(Point(1, 1), Point(2, 1), EdgeType::Secret);
    EXPECT_EQ(maze->getEdgeType(Point(2, 1), Point(1, 1)), EdgeType::Secret);
    EXPECT_TRUE(maze->isEnclosed(Point(1, 1)));
    // Written from the east cell this time; both orders of the cells lead to the same stored edge,
    // the V edge of (1, 1).
    maze->setEdgeType(Point(2, 1), Point(1, 1), EdgeType::RevealedSecret);
    EXPECT_EQ(maze->getEdgeType(Point(1, 1), Point(2, 1)), EdgeType::RevealedSecret);
    EXPECT_EQ(maze->getEdgeType(Point(2, 1), Point(1, 1)), EdgeType::RevealedSecret);
    EXPECT_FALSE(maze->isPassable(Point(1, 1), Point(2, 1)));
    EXPECT_FALSE(maze->isEnclosed(Point(1, 1)));
}

// Taller than wide, so that a row index compared with the width would go wrong.
TEST(Maze, MovesOffTheGridMeetAWallWhateverTheBordersHold)
{
    const int32_t w = 3, h = 5;
    // The last column and last row do store an edge on their outer side. These four types show
    // that its value has no effect on a move out of the grid.
    for (EdgeType border : { EdgeType::Wall, EdgeType::Open, EdgeType::OneWay, EdgeType::OneWayBack }) {
        Ref<Maze> maze = makeMaze(w, h);
        for (int32_t y = 0; y < h; ++y)
            maze->getVEdge(Point(w - 1, y)).setType(border);
        for (int32_t x = 0; x < w; ++x)
            maze->getHEdge(Point(x, h - 1)).setType(border);
        for (int32_t y = 0; y < h; ++y) {
            EXPECT_EQ(maze->getEdgeType(Point(0, y), Point(-1, y)), EdgeType::Wall);
            EXPECT_EQ(maze->getEdgeType(Point(w - 1, y), Point(w, y)), EdgeType::Wall);
            EXPECT_EQ(maze->getEdgeType(Point(-1, y), Point(0, y)), EdgeType::Wall);
            // A move back in from the right does read the stored border edge, and as a west move
            // it sees the reverse: a border of OneWay answers OneWayBack. From the left there is
            // no stored edge, so the answer is Wall.
            EXPECT_EQ(maze->getEdgeType(Point(w, y), Point(w - 1, y)), Maze::reverseEdgeType(border));
        }
        for (int32_t x = 0; x < w; ++x) {
            EXPECT_EQ(maze->getEdgeType(Point(x, 0), Point(x, -1)), EdgeType::Wall);
            EXPECT_EQ(maze->getEdgeType(Point(x, h - 1), Point(x, h)), EdgeType::Wall);
            EXPECT_EQ(maze->getEdgeType(Point(x, -1), Point(x, 0)), EdgeType::Wall);
            EXPECT_EQ(maze->getEdgeType(Point(x, h), Point(x, h - 1)), Maze::reverseEdgeType(border));
        }
        // The row y runs up to 4 while the width is 3, so these inner edges would turn into walls
        // if rows were checked against the width.
        for (int32_t y = 1; y < h; ++y)
            EXPECT_EQ(maze->getEdgeType(Point(1, y - 1), Point(1, y)), EdgeType::Open) << y;
    }
}

// A cell one step right of or below the grid still touches one stored edge, the border of the last
// column or row; its other three sides are walls. Whether it counts as enclosed thus depends on
// that border alone: types 0 and 4 close it, the rest do not.
TEST(Maze, ColumnJustOutsideIsEnclosedByTheRightBorder)
{
    const int32_t w = 3, h = 5;
    Ref<Maze> maze = makeMaze(w, h);
    // Fresh borders are Open, so the two cells start out not enclosed.
    EXPECT_FALSE(maze->isEnclosed(Point(w, 2)));
    EXPECT_FALSE(maze->isEnclosed(Point(1, h)));
    struct Case {
        int32_t border;
        bool enclosed;
    } cases[]
        = { { 0, true }, { 1, false }, { 2, false }, { 3, false }, { 4, true }, { 5, false }, { 6, false } };
    for (const Case& c : cases) {
        maze->getVEdge(Point(w - 1, 2)).setType(static_cast<EdgeType>(c.border));
        maze->getHEdge(Point(1, h - 1)).setType(static_cast<EdgeType>(c.border));
        EXPECT_EQ(maze->isEnclosed(Point(w, 2)), c.enclosed) << c.border;
        EXPECT_EQ(maze->isEnclosed(Point(1, h)), c.enclosed) << c.border;
    }
    // These cells touch no stored edge: two steps out, or left of or above the grid, where the
    // border has none. Four walls make them enclosed.
    for (Point far : { Point(w + 1, 2), Point(-1, 2), Point(1, -1), Point(1, h + 1), Point(-2, -2) })
        EXPECT_TRUE(maze->isEnclosed(far)) << far.toString();
}

TEST(Maze, OnlyTrueNeighboursHaveAnEdge)
{
    Ref<Maze> maze = makeMaze(4, 4);
    const Point from(1, 1);
    // Holds the cell itself, diagonals, cells two steps away and cells off the grid. Point(3, 0)
    // differs from (1, 1) by (2, -1), which adds up to 1, so a neighbour check based on the sum of
    // the differences would wrongly accept it.
    const Point others[] = { Point(1, 1), Point(2, 2), Point(0, 0), Point(0, 3), Point(3, 0), Point(3, 1),
        Point(1, 3), Point(-1, 2), Point(2, -1), Point(0, 2) };
    for (const Point& to : others) {
        EXPECT_EQ(maze->getEdgeType(from, to), EdgeType::Wall) << to.toString();
        EXPECT_EQ(maze->getEdgeType(to, from), EdgeType::Wall) << to.toString();
        // Writes between cells that are not neighbours must be dropped; the loop over the whole
        // grid at the end finds any that landed on an edge.
        maze->setEdgeType(from, to, EdgeType::Invisible);
        maze->setEdgeType(to, from, EdgeType::Invisible);
    }
    // The difference 0 - INT_MIN does not fit into int32_t, so the neighbour check has to cope
    // with coordinates this far apart without overflowing.
    const Point extremes[] = { Point(INT_MIN, 0), Point(INT_MAX, 0), Point(0, INT_MIN), Point(0, INT_MAX) };
    for (const Point& p : extremes) {
        EXPECT_EQ(maze->getEdgeType(p, Point(0, 0)), EdgeType::Wall);
        EXPECT_EQ(maze->getEdgeType(Point(0, 0), p), EdgeType::Wall);
        maze->setEdgeType(p, Point(0, 0), EdgeType::Invisible);
    }
    for (int32_t x = 0; x < 4; ++x) {
        for (int32_t y = 0; y < 4; ++y) {
            EXPECT_EQ(maze->getHEdge(Point(x, y)).getType(), EdgeType::Open);
            EXPECT_EQ(maze->getVEdge(Point(x, y)).getType(), EdgeType::Open);
        }
    }
}

TEST(Maze, EdgeElementsOutsideTheGridAreScratchWalls)
{
    Ref<Maze> maze = makeMaze(2, 2);
    // The reference for an outside cell can be written to, but the value does not last: the next
    // call for the same cell hands out a Wall again.
    maze->getHEdge(Point(2, 0)).setType(EdgeType::Open);
    EXPECT_EQ(maze->getHEdge(Point(2, 0)).getType(), EdgeType::Wall);
    EXPECT_EQ(maze->getVEdge(Point(-1, 1)).getType(), EdgeType::Wall);
}

TEST(Maze, LineOfSight)
{
    // A 5 x 5 open maze with a wall, a one-way edge and a warp hole placed per case.
    struct Case {
        const char* what;
        Point a, b;
        bool sight;
    };
    // The cases share this maze, so the edges are spread over different columns and rows and a
    // case meets only the obstacle it is named after.
    Ref<Maze> maze = makeMaze(5, 5);
    maze->getHEdge(Point(0, 1)).setType(EdgeType::Wall); // column 0: rows 1 | 2
    maze->getHEdge(Point(1, 1)).setType(EdgeType::OneWay); // column 1: south only
    maze->getVEdge(Point(1, 3)).setType(EdgeType::OneWayBack); // row 3: west only
    maze->getHEdge(Point(2, 2)).setType(EdgeType::Secret); // column 2
    maze->getHEdge(Point(3, 2)).setType(EdgeType::RevealedSecret);
    maze->getVEdge(Point(2, 4)).setType(EdgeType::Invisible); // row 4
    maze->getHEdge(Point(4, 0)).setType(static_cast<EdgeType>(42)); // column 4: unknown types let sight through
    maze->setCellFlag(Point(3, 0), CellFlag::WarpHole);
    // Sight follows one row or column and reads each edge in the direction of looking. The V edge
    // of (1, 3) holds OneWayBack, so looking east reads type 3 and stops, while looking west reads
    // type 2 and passes. A warp hole on the way or at either end blocks sight, but a cell sees
    // itself even on one.
    const Case cases[] = {
        { "same cell", Point(2, 2), Point(2, 2), true },
        { "same cell on a warp hole", Point(3, 0), Point(3, 0), true },
        { "diagonal", Point(0, 0), Point(1, 1), false },
        { "open column", Point(0, 2), Point(0, 4), true },
        { "wall in column", Point(0, 0), Point(0, 4), false },
        { "one-way south, looking south", Point(1, 0), Point(1, 4), true },
        { "one-way south, looking north", Point(1, 4), Point(1, 0), false },
        { "one-way west, looking east", Point(0, 3), Point(4, 3), false },
        { "one-way west, looking west", Point(4, 3), Point(0, 3), true },
        { "secret wall", Point(2, 0), Point(2, 4), false },
        { "revealed secret", Point(3, 1), Point(3, 4), false },
        { "invisible wall", Point(0, 4), Point(4, 4), false },
        { "unknown edge type", Point(4, 0), Point(4, 4), true },
        { "warp hole at the near end", Point(3, 0), Point(4, 0), false },
        { "warp hole at the far end", Point(0, 0), Point(3, 0), false },
        { "warp hole between", Point(2, 0), Point(4, 0), false },
        { "leaving the grid", Point(4, 1), Point(9, 1), false },
        { "outside the grid", Point(-3, 1), Point(-1, 1), false },
        { "across int range", Point(1, INT_MIN), Point(1, INT_MAX), false },
    };
    // The last case spans the whole int range, so the walk has to stop at the grid instead of
    // counting through the rows in between.
    for (const Case& c : cases)
        EXPECT_EQ(maze->hasLineOfSight(c.a, c.b), c.sight) << c.what;
}

// Enclosure is not the same as having no way out. South type 3 blocks the move out of the cell,
// and so do types 5 and 6, yet the cell is not enclosed: only types 0 and 4 count as closed sides.
TEST(Maze, Enclosure)
{
    struct Case {
        const char* what;
        int32_t east, west, north, south;
        bool enclosed;
    } cases[] = {
        { "four walls", 0, 0, 0, 0, true },
        { "secret walls count as walls", 4, 0, 4, 0, true },
        { "one open side", 0, 1, 0, 0, false },
        { "revealed secret", 0, 0, 5, 0, false },
        { "invisible wall", 6, 0, 0, 0, false },
        { "only a one-way edge against the cell", 0, 0, 0, 3, false },
        { "only a one-way edge out of the cell", 2, 0, 0, 0, false },
    };
    for (const Case& c : cases) {
        Ref<Maze> maze = makeMaze(3, 3);
        const Point cell(1, 1);
        // setEdgeType stores these numbers as they stand, also for west and north, where the cell
        // then reads the reverse type.
        maze->setEdgeType(cell, Point(2, 1), static_cast<EdgeType>(c.east));
        maze->setEdgeType(cell, Point(0, 1), static_cast<EdgeType>(c.west));
        maze->setEdgeType(cell, Point(1, 0), static_cast<EdgeType>(c.north));
        maze->setEdgeType(cell, Point(1, 2), static_cast<EdgeType>(c.south));
        EXPECT_EQ(maze->isEnclosed(cell), c.enclosed) << c.what;
    }
    // In the top-left corner the north and west sides lie on the border and count as walls, so
    // closing the two stored edges is enough.
    Ref<Maze> corner = makeMaze(2, 2);
    corner->getVEdge(Point(0, 0)).setType(EdgeType::Wall);
    corner->getHEdge(Point(0, 0)).setType(EdgeType::Secret);
    EXPECT_TRUE(corner->isEnclosed(Point(0, 0)));
}

TEST(Maze, PixelRoundTrips)
{
    Ref<Maze> maze = new Maze();
    maze->init(7, 5, 32, Point(10, 20));
    // Half the pixel size of the grid: 7 * 32 / 2 = 112 and 5 * 32 / 2 = 80. The origin (10, 20)
    // is not part of it.
    EXPECT_EQ(maze->getHalfSize(), Vec2(112.0f, 80.0f));
    EXPECT_EQ(maze->cellToPixelXY(0, 0), Vec2(26.0f, 36.0f));
    // The loops run one cell past the grid on purpose: neither conversion clamps its result to the
    // grid.
    for (int32_t x = 0; x <= 7; ++x) {
        for (int32_t y = 0; y <= 5; ++y)
            EXPECT_EQ(maze->pixelToCell(maze->cellToPixelXY(x, y)), Point(x, y));
    }
    // The expected cells fit the distance from the grid's corner divided by 32 and cut toward
    // zero. For x = -21.9 that is -31.9 / 32 = -0.997, so column 0; for x = -22 it is exactly -1.
    // Column 0 is thus nearly two cells wide. The huge pixels must be limited before the
    // conversion to int32_t: 2147483520 is the largest float below 2^31.
    struct Case {
        Vec2 pixel;
        Point cell;
    } cases[] = {
        { Vec2(10.0f, 20.0f), Point(0, 0) }, // top-left corner of the grid
        { Vec2(-6.0f, 36.0f), Point(0, 0) }, // half a cell left of the grid
        { Vec2(-21.9f, 36.0f), Point(0, 0) }, // up to a full cell left still maps to column 0
        { Vec2(-22.0f, 36.0f), Point(-1, 0) }, // a full cell left of the centre of column 0
        { Vec2(26.0f, 4.0f), Point(0, 0) }, // half a cell above
        { Vec2(233.9f, 179.9f), Point(6, 4) }, // just inside the bottom-right corner
        { Vec2(234.0f, 180.0f), Point(7, 5) }, // the bottom-right corner belongs to the next cell
        { Vec2(1e30f, -1e30f), Point(2147483520, -2147483520) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(maze->pixelToCell(c.pixel), c.cell) << c.pixel.x << "," << c.pixel.y;
}

TEST(Maze, CellFlagsAndTilesOutsideTheGridAreIgnored)
{
    Ref<Maze> maze = makeMaze(2, 2);
    maze->setCellFlag(Point(1, 1), CellFlag::Home | CellFlag::WarpHole);
    EXPECT_TRUE(maze->testCellFlag(Point(1, 1), CellFlag::Home));
    maze->clearCellFlag(Point(1, 1), CellFlag::Home);
    EXPECT_FALSE(maze->testCellFlag(Point(1, 1), CellFlag::Home));
    // A mask of several flags tests true as soon as one of them is set; HeroStart is not set here.
    EXPECT_TRUE(maze->testCellFlag(Point(1, 1), CellFlag::WarpHole | CellFlag::HeroStart));
    maze->setCellFlag(Point(2, 0), CellFlag::Home);
    EXPECT_FALSE(maze->testCellFlag(Point(2, 0), CellFlag::Home));
    maze->setFloorTile(Point(0, 1), 7);
    maze->setFloorTile(Point(-1, 1), 7);
    EXPECT_EQ(maze->getFloorTile(Point(0, 1)), 7);
    // Outside the grid a floor tile reads as 0, also after a write there.
    EXPECT_EQ(maze->getFloorTile(Point(-1, 1)), 0);
}

TEST(Maze, CellObjectsHoldReferences)
{
    Ref<Maze> maze = makeMaze(2, 2);
    Ref<game::GridObject> object = new game::GridObject();
    maze->addCellObject(Point(0, 0), object);
    maze->addCellObject(Point(0, 0), object);
    maze->addCellObject(Point(5, 0), object);
    // One reference is the test's own and two come from the cell, which takes the same object
    // twice. The add at (5, 0) is outside the grid and must not hold on to the object.
    EXPECT_EQ(object->refCount(), 3);
    ASSERT_NE(maze->getCellObjects(Point(0, 0)), nullptr);
    EXPECT_EQ(maze->getCellObjects(Point(0, 0))->size(), 2u);
    EXPECT_EQ(maze->getCellObjects(Point(0, 5)), nullptr);
    maze->removeCellObject(Point(0, 0), object);
    // One call removes both entries of the object and gives both references back.
    EXPECT_TRUE(maze->getCellObjects(Point(0, 0))->empty());
    EXPECT_EQ(object->refCount(), 1);
    maze->addCellObject(Point(1, 1), object);
    maze->setCellFlag(Point(1, 1), CellFlag::Home);
    maze->setFloorTile(Point(1, 1), 3);
    // resetCells drops the objects and flags but leaves the floor tiles as they are.
    maze->resetCells();
    EXPECT_EQ(object->refCount(), 1);
    EXPECT_FALSE(maze->testCellFlag(Point(1, 1), CellFlag::Home));
    EXPECT_EQ(maze->getFloorTile(Point(1, 1)), 3);
}

TEST(Maze, InitKeepsCellsOfTheSameSizeAndOpensEveryEdge)
{
    Ref<Maze> maze = makeMaze(3, 2);
    closeAll(*maze);
    maze->setFloorTile(Point(2, 1), 4);
    maze->setCellFlag(Point(2, 1), CellFlag::HeroStart);
    // The cell size and origin change but the grid size does not, so floor tiles and flags survive
    // while the edges go back to Open. A change of width or height, as in the 4 by 2 call further
    // down, starts with empty cells.
    maze->init(3, 2, 16, Point(1, 1));
    EXPECT_EQ(maze->getEdgeType(Point(0, 0), Point(1, 0)), EdgeType::Open);
    EXPECT_EQ(maze->getVEdge(Point(2, 1)).getType(), EdgeType::Open);
    EXPECT_EQ(maze->getFloorTile(Point(2, 1)), 4);
    EXPECT_TRUE(maze->testCellFlag(Point(2, 1), CellFlag::HeroStart));
    maze->init(4, 2, 16, Point(1, 1));
    EXPECT_EQ(maze->getFloorTile(Point(2, 1)), 0);
    EXPECT_FALSE(maze->testCellFlag(Point(2, 1), CellFlag::HeroStart));
}

TEST(Maze, HostileSizesAreCut)
{
    test::FakeApp app;
    Ref<Maze> maze = new Maze();
    // A negative side becomes 0 and an oversized one kMaxSide, and the cut is logged. The FakeApp
    // has to exist before this call to catch the message.
    maze->init(-4, 1 << 30, 32, Point(0, 0));
    EXPECT_EQ(maze->getWidth(), 0);
    EXPECT_EQ(maze->getHeight(), Maze::kMaxSide);
    EXPECT_TRUE(app.logContains("Maze::init"));
    // With width 0 there is no column to draw from, so the search has to give up before drawing.
    EXPECT_EQ(maze->getRandomFreeCell(), Maze::kNoCell);
}

// A cell is refused for floor tile 6, for the Home flag, for lying outside the grid and for being
// enclosed; floor tile 5 is accepted.
TEST(Maze, SpawnCells)
{
    Ref<Maze> maze = makeMaze(4, 1);
    maze->setFloorTile(Point(0, 0), 6);
    maze->setCellFlag(Point(1, 0), CellFlag::Home);
    maze->setFloorTile(Point(2, 0), 5);
    EXPECT_FALSE(maze->isSpawnCell(Point(0, 0)));
    EXPECT_FALSE(maze->isSpawnCell(Point(1, 0)));
    EXPECT_TRUE(maze->isSpawnCell(Point(2, 0)));
    EXPECT_FALSE(maze->isSpawnCell(Point(4, 0)));
    // The maze is one row high, so north and south of (2, 0) are border walls. A secret wall to
    // the east and a wall to the west close it, and the same secret edge closes (3, 0) against the
    // right border.
    maze->setEdgeType(Point(2, 0), Point(3, 0), EdgeType::Secret);
    maze->setEdgeType(Point(2, 0), Point(1, 0), EdgeType::Wall);
    EXPECT_FALSE(maze->isSpawnCell(Point(2, 0)));
    EXPECT_FALSE(maze->isSpawnCell(Point(3, 0)));
}

TEST(Maze, RandomFreeCellFindsTheOnlyFreeCell)
{
    engine::seedRandom(7);
    Ref<Maze> maze = makeMaze(40, 30);
    for (int32_t x = 0; x < 40; ++x) {
        for (int32_t y = 0; y < 30; ++y)
            maze->setFloorTile(Point(x, y), 9);
    }
    // One free cell among 1200, in the far corner. Random draws would mostly miss it, so the
    // search has to end up looking at the whole grid, last row and column included.
    maze->setFloorTile(Point(39, 29), 0);
    EXPECT_EQ(maze->getRandomFreeCell(), Point(39, 29));
    Ref<game::GridObject> object = new game::GridObject();
    // An object standing in the cell makes it no longer free, though its floor tile still allows
    // it.
    maze->addCellObject(Point(39, 29), object);
    test::FakeApp app;
    EXPECT_EQ(maze->getRandomFreeCell(), Maze::kNoCell);
    EXPECT_TRUE(app.logContains("no free cell"));
}

TEST(Maze, RandomFreeCellNearStaysInItsWindow)
{
    engine::seedRandom(3);
    Ref<Maze> maze = makeBlockedMaze(9, 9);
    // With no offset the cell itself comes back whatever its state.
    EXPECT_EQ(maze->getRandomFreeCellNear(Point(4, 4), 0, 0), Point(4, 4));
    // The whole window is blocked, so the given cell comes back although it is blocked too.
    // Callers cannot take the result for a free cell.
    EXPECT_EQ(maze->getRandomFreeCellNear(Point(4, 4), 2, 2), Point(4, 4));
    maze->setFloorTile(Point(6, 2), 0);
    // The free cell (6, 2) is two steps away on each axis, outside a window of 1.
    EXPECT_EQ(maze->getRandomFreeCellNear(Point(4, 4), 1, 1), Point(4, 4));
    for (int32_t i = 0; i < 20; ++i)
        EXPECT_EQ(maze->getRandomFreeCellNear(Point(6, 3), 0, -1), Point(6, 2));
    // Offsets far past the grid clamp to its border: only corners and the cell itself can come back.
    maze->setFloorTile(Point(6, 2), 9);
    maze->setFloorTile(Point(0, 8), 0);
    for (int32_t i = 0; i < 20; ++i) {
        // INT_MIN has no positive counterpart in int32_t and 8 + INT_MAX overflows, so the window
        // must be worked out in a wider type or limited first.
        const Point cell = maze->getRandomFreeCellNear(Point(8, 0), INT_MAX, INT_MIN);
        EXPECT_TRUE(cell == Point(0, 8) || cell == Point(8, 0)) << cell.toString();
    }
}

TEST(Maze, RandomFreeCellNearGivesTheCellBackAfterItsDrawsMiss)
{
    engine::seedRandom(3);
    Ref<Maze> maze = makeBlockedMaze(9, 9);
    // One free cell among the 81 of the window: 30 draws miss it more often than not, and then the given cell
    // comes back rather than the free cell a scan of the window would find.
    maze->setFloorTile(Point(6, 2), 0);
    // With even draws one call misses with a chance of (80/81)^30, about 0.69, so of 60 calls
    // roughly 19 find the free cell and 41 return the given one. Both counts must be above 0, and
    // no other blocked cell may come back.
    int32_t found = 0;
    int32_t given = 0;
    for (int32_t i = 0; i < 60; ++i) {
        const Point cell = maze->getRandomFreeCellNear(Point(4, 4), 4, 4);
        if (cell == Point(6, 2))
            ++found;
        else if (cell == Point(4, 4))
            ++given;
        else
            ADD_FAILURE() << cell.toString();
    }
    EXPECT_GT(found, 0);
    EXPECT_GT(given, 0);
    EXPECT_EQ(found + given, 60);
}

TEST(Maze, DirectionFromDelta)
{
    // Only a straight line has a direction, whatever its length; y grows southward. INT_MIN - 5
    // would overflow, so the coordinates must be compared, or subtracted in a wider type.
    struct Case {
        Point to;
        Direction direction;
    } cases[] = {
        { Point(5, 2), game::Direction::North },
        { Point(5, -90), game::Direction::North },
        { Point(6, 5), game::Direction::East },
        { Point(5, 9), game::Direction::South },
        { Point(1, 5), game::Direction::West },
        { Point(5, 5), game::Direction::None },
        { Point(6, 6), game::Direction::None },
        { Point(INT_MIN, 5), game::Direction::West },
    };
    for (const Case& c : cases)
        EXPECT_EQ(game::directionFromDelta(Point(5, 5), c.to), c.direction) << c.to.toString();
}

TEST(Maze, ColorFromName)
{
    using game::FollowerColor;
    // Each colour is known by exactly two spellings, capitalised and lower case. Other capitals or
    // a trailing space give None.
    struct Case {
        const char* name;
        FollowerColor color;
    } cases[] = { { "Green", FollowerColor::Green }, { "green", FollowerColor::Green },
        { "Blue", FollowerColor::Blue }, { "blue", FollowerColor::Blue }, { "Purple", FollowerColor::Purple },
        { "purple", FollowerColor::Purple }, { "Yellow", FollowerColor::Yellow },
        { "yellow", FollowerColor::Yellow }, { "GREEN", FollowerColor::None },
        { "none", FollowerColor::None }, { "", FollowerColor::None }, { "Green ", FollowerColor::None } };
    for (const Case& c : cases)
        EXPECT_EQ(game::colorFromName(c.name), c.color) << c.name;
}

TEST(Maze, ColourNamesAndTintsTakeNoneForAnythingOutsideTheFive)
{
    // Indexes 5 and -1 are no valid colour and must fall back to the name and white tint of None,
    // instead of reading past a table.
    const struct {
        int32_t index;
        const char* name;
        engine::Color tint;
    } cases[] = {
        { 0, "Green", { 42 / 255.0f, 195 / 255.0f, 36 / 255.0f, 1 } },
        { 1, "Blue", { 76 / 255.0f, 153 / 255.0f, 245 / 255.0f, 1 } },
        { 2, "Purple", { 233 / 255.0f, 105 / 255.0f, 8 / 255.0f, 1 } },
        { 3, "Yellow", { 245 / 255.0f, 245 / 255.0f, 132 / 255.0f, 1 } },
        { 4, "None", { 1, 1, 1, 1 } },
        { 5, "None", { 1, 1, 1, 1 } },
        { -1, "None", { 1, 1, 1, 1 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        const game::FollowerColor color = test::colourAt(c.index);
        EXPECT_STREQ(game::colorName(color), c.name);
        EXPECT_EQ(game::colorValue(color), c.tint);
    }
}

TEST(Maze, OnlyTheFourAreFollowerColoursAndTheEditorCyclesThroughNoneBackToGreen)
{
    using game::FollowerColor;
    const FollowerColor cycle[] = { FollowerColor::Green, FollowerColor::Blue, FollowerColor::Purple,
        FollowerColor::Yellow, FollowerColor::None, FollowerColor::Green };
    // Each entry is compared with the one after it, so the loop stops one short of the end; the
    // repeated Green closes the circle.
    for (size_t i = 0; i + 1 < std::size(cycle); ++i) {
        EXPECT_EQ(game::isFollowerColor(cycle[i]), cycle[i] != FollowerColor::None) << game::colorName(cycle[i]);
        EXPECT_EQ(game::followingColor(cycle[i]), cycle[i + 1]) << game::colorName(cycle[i]);
    }
    size_t place = 0;
    // The order of kFollowerColors has to match followerColorIndex, 0 to 3, as code may use either
    // to address the same slot.
    for (const FollowerColor color : game::kFollowerColors)
        EXPECT_EQ(game::followerColorIndex(color), static_cast<int32_t>(place++));
    EXPECT_EQ(place, 4u);
}

// The shipped cells are 47 pixels: a centre lies 23 pixels (the half truncated) into its cell, while the way
// back to a cell measures with the exact half, 23.5.
TEST(Maze, OddCellSizesPlaceCentresOnTheTruncatedHalf)
{
    Ref<Maze> maze = new Maze();
    maze->init(5, 4, 47, Point(6, 6));
    // 6 + 23 = 29 on both axes; for cell (2, 1) it is 6 + 2 * 47 + 23 = 123 and 6 + 47 + 23 = 76.
    EXPECT_EQ(maze->cellToPixelXY(0, 0), Vec2(29.0f, 29.0f));
    EXPECT_EQ(maze->cellToPixelXY(2, 1), Vec2(123.0f, 76.0f));
    // The pixel 52.7 tells the two halves apart: (52.7 - 6) / 47 = 0.994 is still column 0, while
    // rounding from the truncated centre, (52.7 - 29) / 47 = 0.504, would give column 1.
    const struct {
        Vec2 pixel;
        Point cell;
    } cases[] = {
        { Vec2(29.0f, 29.0f), Point(0, 0) },
        { Vec2(52.7f, 29.0f), Point(0, 0) },
        { Vec2(53.0f, 29.0f), Point(1, 0) },
        { Vec2(29.0f, 53.2f), Point(0, 1) },
    };
    for (const auto& c : cases)
        EXPECT_EQ(maze->pixelToCell(c.pixel), c.cell) << c.pixel.x << "," << c.pixel.y;
}

} // namespace
