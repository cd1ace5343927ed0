/*
 * Tests PathFinder, and the per-maze PathNodeStore declared with it, on random mazes and on small
 * hand-drawn ones. On the random ones a plain breadth-first search supplies the expected step
 * count, and each path found is walked cell by cell to prove it legal. A path lists its cells from
 * the goal back to the start and names only the ends and the turns between straight legs. Other
 * tests change a maze after a search, since a finder must notice that without being told, and
 * check the bound on search work, using FakeApp to collect the log.
 */
#include "game/creatures/PathFinder.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <gtest/gtest.h>

#include "MazeMap.h"
#include "engine/core/Random.h"
#include "game/creatures/Mover.h"
#include "support/FakeApp.h"

namespace {

using engine::Point;
using engine::Ref;
using game::Direction;
using game::kDirections;
using game::Path;
using game::PathFinder;
using EdgeType = game::EdgeType;

bool canStep(const game::Maze& maze, const Point& cell, Direction direction)
{
    // Only the cell being entered is tested for a warp hole, so a way may start on one but can't
    // pass through or end on one.
    return game::isOpenStep(maze, cell, direction)
        && !maze.testCellFlag(cell + game::directionStep(direction), game::CellFlag::WarpHole);
}

// Steps from the start to every cell, one cell at a time; -1 where no way leads.
std::vector<int32_t> breadthFirst(const game::Maze& maze, const Point& start)
{
    // Cells are numbered column by column: with a height of 7, (2, 3) is 2 * 7 + 3 = 17. The
    // random maze test repeats this formula to look up its goal, so the two must stay the same.
    const auto index = [&maze](const Point& p) { return static_cast<size_t>(p.x * maze.getHeight() + p.y); };
    std::vector<int32_t> distance(static_cast<size_t>(maze.getWidth() * maze.getHeight()), -1);
    std::deque<Point> queue { start };
    distance[index(start)] = 0;
    while (!queue.empty()) {
        const Point cell = queue.front();
        queue.pop_front();
        for (const Direction d : kDirections) {
            const Point next = cell + game::directionStep(d);
            // canStep is asked first so that the index of a refused neighbour, which may lie
            // outside the maze, is never used. The queue hands out cells in order of distance, so
            // the first distance written to a cell is its shortest.
            if (canStep(maze, cell, d) && distance[index(next)] < 0) {
                distance[index(next)] = distance[index(cell)] + 1;
                queue.push_back(next);
            }
        }
    }
    return distance;
}

// Every leg runs along a row or a column over cells a creature may enter; the answer is the number of steps.
int32_t walkPath(const game::Maze& maze, const Path& path)
{
    int32_t steps = 0;
    const std::vector<Point>& cells = path.getCells();
    // The list starts with the goal, so walking in travel order means going from the back to the
    // front. That order matters at one-way edges. The path needs at least one cell, and a single
    // cell gives 0 steps.
    for (size_t i = cells.size() - 1; i > 0; --i) {
        Point cell = cells[i];
        const Point to = cells[i - 1];
        const Direction direction = game::directionFromDelta(cell, to);
        EXPECT_NE(direction, game::Direction::None) << cell.toString() << " to " << to.toString();
        // Without a direction the loop below could never reach the next listed cell.
        if (direction == game::Direction::None)
            return -1;
        // A leg can span many cells of which only the ends are listed, so every step between them
        // is checked too.
        while (cell != to) {
            EXPECT_TRUE(canStep(maze, cell, direction)) << "illegal step from " << cell.toString();
            cell = cell + game::directionStep(direction);
            ++steps;
        }
    }
    return steps;
}

Ref<game::Maze> randomMaze(int32_t width, int32_t height)
{
    // The caller seeds the generator first, which makes each maze repeatable from its seed.
    Ref<game::Maze> maze = test::openMaze(width, height);
    // Repeated entries set the odds: out of ten, three are walls, four open, two one-way in either
    // sense and one secret.
    const EdgeType types[] = { EdgeType::Wall, EdgeType::Wall, EdgeType::Wall, EdgeType::Open, EdgeType::Open,
        EdgeType::Open, EdgeType::Open, EdgeType::OneWay, EdgeType::OneWayBack, EdgeType::Secret };
    for (int32_t x = 0; x < width; ++x) {
        for (int32_t y = 0; y < height; ++y) {
            maze->getHEdge(Point(x, y)).setType(types[engine::randomInt(0, 9)]);
            maze->getVEdge(Point(x, y)).setType(types[engine::randomInt(0, 9)]);
            if (engine::randomInt(0, 19) == 0)
                maze->setCellFlag(Point(x, y), game::CellFlag::WarpHole);
        }
    }
    return maze;
}

// A serpentine: every row open, each row joined to the next at alternating ends.
Ref<game::Maze> serpentine(int32_t side)
{
    Ref<game::Maze> maze = test::openMaze(side, side);
    for (int32_t y = 0; y + 1 < side; ++y) {
        for (int32_t x = 0; x < side; ++x) {
            // Even rows open downwards at the right end and odd rows at the left. With 64 rows the
            // last one, 63, is entered from the right, so its far end is (0, 63), and the way
            // there visits all 4096 cells in 4095 steps.
            const bool gap = (y % 2 == 0) ? x == side - 1 : x == 0;
            if (!gap)
                maze->getHEdge(Point(x, y)).setType(EdgeType::Wall);
        }
    }
    return maze;
}

TEST(PathFinder, AgreesWithBreadthFirstSearchOnRandomMazes)
{
    int32_t found = 0;
    int32_t missing = 0;
    for (uint32_t seed = 1; seed <= 150; ++seed) {
        engine::seedRandom(seed);
        const int32_t width = engine::randomInt(1, 12);
        const int32_t height = engine::randomInt(1, 12);
        Ref<game::Maze> maze = randomMaze(width, height);
        PathFinder finder;
        finder.resizeToMaze(*maze);
        for (int32_t trial = 0; trial < 8; ++trial) {
            const Point start(engine::randomInt(0, width - 1), engine::randomInt(0, height - 1));
            const Point goal(engine::randomInt(0, width - 1), engine::randomInt(0, height - 1));
            SCOPED_TRACE(testing::Message()
                << "seed " << seed << " from " << start.toString() << " to " << goal.toString());
            // The reference answer is -1 where no way leads, and then the finder must return null.
            const int32_t expected
                = breadthFirst(*maze, start)[static_cast<size_t>(goal.x * height + goal.y)];
            Ref<Path> path = finder.findPath(start, goal);
            if (expected < 0) {
                EXPECT_EQ(path, nullptr);
                ++missing;
                continue;
            }
            ASSERT_NE(path, nullptr);
            ++found;
            EXPECT_EQ(path->getCells().front(), goal);
            EXPECT_EQ(path->getLast(), start);
            // The steps really walked and the length the path reports are compared separately with
            // the reference, so neither can hide an error in the other.
            EXPECT_EQ(walkPath(*maze, *path), expected);
            EXPECT_EQ(path->getLength(), expected);
        }
    }
    // The mazes must exercise both answers.
    EXPECT_GT(found, 200);
    // Both counts come from 150 * 8 = 1200 trips with fixed seeds.
    EXPECT_GT(missing, 200);
}

TEST(PathFinder, CorridorIsOneEdge)
{
    Ref<game::Maze> maze
        = test::mazeFromMap({ "#################", "#. . . . . . . .#", "#################" });
    PathFinder finder;
    finder.resizeToMaze(*maze);
    Ref<Path> path = finder.findPath(Point(0, 0), Point(7, 0));
    ASSERT_NE(path, nullptr);
    // The six cells in between are left out, though the way is seven steps long.
    EXPECT_EQ(path->getCells(), (std::vector<Point> { { 7, 0 }, { 0, 0 } }));
}

TEST(PathFinder, CornersAreNodes)
{
    Ref<game::Maze> maze = test::mazeFromMap({ "#######", "#. . .#", "##### #", "#. . .#", "#######" });
    PathFinder finder;
    finder.resizeToMaze(*maze);
    Ref<Path> path = finder.findPath(Point(0, 0), Point(0, 1));
    ASSERT_NE(path, nullptr);
    // The only gap between the rows is at x = 2, so the way turns at (2, 0) and (2, 1), and both
    // must be listed.
    EXPECT_EQ(path->getCells(), (std::vector<Point> { { 0, 1 }, { 2, 1 }, { 2, 0 }, { 0, 0 } }));
}

TEST(PathFinder, StartIsGoal)
{
    Ref<game::Maze> maze = test::openMaze(5, 5);
    PathFinder finder;
    finder.resizeToMaze(*maze);
    Ref<Path> path = finder.findPath(Point(2, 3), Point(2, 3));
    ASSERT_NE(path, nullptr);
    // Being there already is a path of one cell, not a null answer.
    EXPECT_EQ(path->getCells(), (std::vector<Point> { { 2, 3 } }));
}

TEST(PathFinder, NoWayTable)
{
    // In the maps '|' is a wall between two cells, '>' an edge crossed only eastward and 'W' a
    // warp hole cell. The last goal's distances along x and y add up to 4,000,000,000, more than
    // an int32_t holds, so cells outside must be refused before any such sum.
    struct Case {
        const char* name;
        std::vector<std::string> map;
        Point start;
        Point goal;
    } cases[] = {
        { "walled off", { "#######", "#. .|.#", "#######" }, { 0, 0 }, { 2, 0 } },
        { "only through a warp hole", { "#######", "#. W .#", "#######" }, { 0, 0 }, { 2, 0 } },
        { "the goal is a warp hole", { "#######", "#. . W#", "#######" }, { 0, 0 }, { 2, 0 } },
        { "one-way against", { "#######", "#. .>.#", "#######" }, { 2, 0 }, { 0, 0 } },
        { "start outside", { "#######", "#. . .#", "#######" }, { -1, 0 }, { 2, 0 } },
        { "goal outside", { "#######", "#. . .#", "#######" }, { 0, 0 }, { 3, 0 } },
        { "goal far outside", { "#######", "#. . .#", "#######" }, { 0, 0 }, { 2000000000, -2000000000 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<game::Maze> maze = test::mazeFromMap(c.map);
        PathFinder finder;
        finder.resizeToMaze(*maze);
        EXPECT_EQ(finder.findPath(c.start, c.goal), nullptr);
    }
}

TEST(PathFinder, WithoutAMazeThereIsNoWay)
{
    PathFinder finder;
    // Even a trip from a cell to itself, which succeeds once a maze is set, has no answer here.
    EXPECT_EQ(finder.findPath(Point(0, 0), Point(0, 0)), nullptr);
    EXPECT_FALSE(finder.isJunction(Point(0, 0)));
}

TEST(PathFinder, OneWayFollowedForward)
{
    Ref<game::Maze> maze = test::mazeFromMap({ "#######", "#. .>.#", "#######" });
    PathFinder finder;
    finder.resizeToMaze(*maze);
    // The same edge as in the table's "one-way against" row, this time taken in its own sense.
    Ref<Path> path = finder.findPath(Point(0, 0), Point(2, 0));
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->getLength(), 2);
}

TEST(PathFinder, JunctionTable)
{
    Ref<game::Maze> maze
        = test::mazeFromMap({ "#######", "#. . .#", "#######", "#. . .#", "###^###", "#. . .#", "#######" });
    PathFinder finder;
    finder.resizeToMaze(*maze);
    // The middle of a straight corridor has two ways out and the end of one has a single way.
    // Neither is a junction.
    EXPECT_FALSE(finder.isJunction(Point(1, 0)));
    EXPECT_FALSE(finder.isJunction(Point(0, 1)));
    // The edge between (1, 1) and (1, 2) can only be crossed northward.
    EXPECT_FALSE(finder.isJunction(Point(1, 1)));
    // From this side the one-way edge counts: west, east and north make three ways out.
    EXPECT_TRUE(finder.isJunction(Point(1, 2)));
}

TEST(PathFinder, TurnsAfterAOneWayEdge)
{
    // Entering (1, 0) eastward through a one-way edge, the cell has two ways out, east and south: the
    // shortest way turns there.
    Ref<game::Maze> maze
        = test::mazeFromMap({ "#########", "#.>. . .#", "### #####", "#. . . .#", "#########" });
    // The gap under (1, 0) is the only way down. A search that ran straight on east past that cell
    // would miss it and find no path at all.
    PathFinder finder;
    finder.resizeToMaze(*maze);
    Ref<Path> path = finder.findPath(Point(0, 0), Point(1, 1));
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->getCells(), (std::vector<Point> { { 1, 1 }, { 1, 0 }, { 0, 0 } }));
}

TEST(PathFinder, RepeatedSearchesAndSharingFindersGiveTheSamePath)
{
    Ref<game::Maze> maze = test::openMaze(9, 9);
    PathFinder first;
    PathFinder second;
    first.resizeToMaze(*maze);
    second.resizeToMaze(*maze);
    Ref<Path> a = first.findPath(Point(0, 0), Point(8, 8));
    // Another finder searches the same maze between the first one's two equal searches. Anything
    // left over in state shared through the maze would show up as a different path.
    Ref<Path> other = second.findPath(Point(8, 0), Point(0, 8));
    Ref<Path> b = first.findPath(Point(0, 0), Point(8, 8));
    Ref<Path> c = second.findPath(Point(0, 0), Point(8, 8));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(a->getCells(), b->getCells());
    EXPECT_EQ(a->getCells(), c->getCells());
    EXPECT_EQ(a->getLength(), 16);
}

TEST(PathFinder, FollowsTheMazeWhenItIsResized)
{
    Ref<game::Maze> maze = test::openMaze(4, 4);
    PathFinder finder;
    finder.resizeToMaze(*maze);
    ASSERT_NE(finder.findPath(Point(0, 0), Point(3, 3)), nullptr);
    // The maze changes size in place and resizeToMaze is not called again, so findPath itself has
    // to notice.
    maze->init(9, 7, test::kMapCellSize, Point(0, 0));
    Ref<Path> path = finder.findPath(Point(0, 0), Point(8, 6));
    ASSERT_NE(path, nullptr);
    // Across the open 9 by 7 maze the shortest way is 8 + 6 = 14 steps.
    EXPECT_EQ(path->getLength(), 14);
    maze->init(2, 2, test::kMapCellSize, Point(0, 0));
    // The goal now lies outside the maze. Sizes kept from before would wrongly accept it.
    EXPECT_EQ(finder.findPath(Point(0, 0), Point(8, 6)), nullptr);
}

TEST(PathNodeStore, OnePerMaze)
{
    Ref<game::Maze> maze = test::openMaze(4, 4);
    Ref<game::Maze> other = test::openMaze(4, 4);
    Ref<game::PathNodeStore> store = game::PathNodeStore::forMaze(*maze);
    EXPECT_EQ(game::PathNodeStore::forMaze(*maze), store);
    // The other maze has the same size, so the store must go by the maze itself and not by its
    // dimensions.
    EXPECT_NE(game::PathNodeStore::forMaze(*other), store);
}

TEST(PathNodeStore, OpenListTakesNodesInTheStandardHeapOrder)
{
    Ref<game::Maze> maze = test::openMaze(16, 16);
    Ref<game::PathNodeStore> store = game::PathNodeStore::forMaze(*maze);
    // The standard heap functions keep the largest element on top, so comparing with > brings out
    // the smallest f first.
    const auto opensLater = [](const game::OpenEntry& a, const game::OpenEntry& b) { return a.f > b.f; };
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        engine::seedRandom(seed);
        // One store serves all the seeds, and a run may end with entries still open. beginSearch
        // must drop them, or the emptiness check of the next seed's steps would fail.
        store->beginSearch();
        std::vector<game::OpenEntry> heap;
        // One slot for each of the 16 * 16 cells, and -1 marks a cell that isn't in the open list.
        std::vector<int32_t> f(256, -1);
        for (int32_t step = 0; step < 400; ++step) {
            // Half of the actions push, two in ten lower an entry and three in ten take the first
            // one out. Lowering or taking from an empty heap does nothing.
            const int32_t action = engine::randomInt(0, 9);
            if (action < 5) {
                const int32_t index = engine::randomInt(0, 255);
                // A cell may be in the open list only once, so a second push is skipped.
                if (f[index] >= 0)
                    continue;
                // Only seven values for up to 256 cells make ties common. The point of the test is
                // that equal entries come out in exactly the standard heap's order, because that
                // order can decide which of several shortest paths is found.
                f[index] = engine::randomInt(0, 6);
                store->node(index);
                store->pushOpen(index, f[index]);
                heap.push_back({ f[index], index });
                std::push_heap(heap.begin(), heap.end(), opensLater);
            } else if (action < 7 && !heap.empty()) {
                const size_t slot
                    = static_cast<size_t>(engine::randomInt(0, static_cast<int32_t>(heap.size()) - 1));
                const int32_t index = heap[slot].index;
                // An entry only ever moves towards the front: its f drops by 0 to 3 and stops at
                // 0, so 2 lowered by 3 stays at 0.
                f[index] = std::max(0, f[index] - engine::randomInt(0, 3));
                store->lowerInOpen(index, f[index]);
                heap[slot].f = f[index];
                // Ending the range just after the slot makes push_heap treat the lowered entry as
                // newly appended and sift it up. This works because the front part of a heap is
                // itself a heap.
                std::push_heap(
                    heap.begin(), heap.begin() + static_cast<std::ptrdiff_t>(slot) + 1, opensLater);
            } else if (!heap.empty()) {
                // pop_heap moves the first entry to the back, where it can be compared with the
                // store's answer before it is removed.
                std::pop_heap(heap.begin(), heap.end(), opensLater);
                ASSERT_EQ(store->popOpen(), heap.back().index);
                // Marking the cell as not open lets a later step push it again.
                f[heap.back().index] = -1;
                heap.pop_back();
            }
            ASSERT_EQ(store->isOpenEmpty(), heap.empty());
        }
    }
}

// The finder reads each cell's ways out once and keeps them while the maze stays the same.
TEST(PathFinder, SeesEveryKindOfMazeChange)
{
    struct Case {
        const char* name;
        std::function<void(game::Maze&)> change;
        // The expected length after the change, with -1 for no way. Resizing to 4 by 1 gives -1
        // because the goal (0, 1) is then outside.
        int32_t length;
    } cases[] = {
        { "edge set", [](game::Maze& m) { m.setEdgeType(Point(2, 0), Point(3, 0), EdgeType::Wall); }, -1 },
        { "edge written through its reference",
            [](game::Maze& m) { m.getVEdge(Point(2, 0)).setType(EdgeType::Wall); }, -1 },
        { "warp hole on the way", [](game::Maze& m) { m.setCellFlag(Point(3, 0), game::CellFlag::WarpHole); },
            -1 },
        { "one-way against",
            [](game::Maze& m) { m.setEdgeType(Point(2, 0), Point(3, 0), EdgeType::OneWayBack); }, -1 },
        { "wall opened", [](game::Maze& m) { m.setEdgeType(Point(0, 0), Point(0, 1), EdgeType::Open); }, 1 },
        { "resized", [](game::Maze& m) { m.init(4, 1, test::kMapCellSize, Point(0, 0)); }, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A corridor from (0, 0) east to (5, 0), then down to (5, 1) and back west to (0, 1).
        Ref<game::Maze> maze = test::mazeFromMap(
            { "#############", "#. . . . . .#", "########### #", "#. . . . . .#", "#############" });
        PathFinder finder;
        finder.resizeToMaze(*maze);
        // This first search makes the finder read the maze, so the second one shows whether it
        // noticed the change. The length is 5 east + 1 down + 5 west = 11.
        Ref<Path> before = finder.findPath(Point(0, 0), Point(0, 1));
        ASSERT_NE(before, nullptr);
        EXPECT_EQ(before->getLength(), 11);
        c.change(*maze);
        Ref<Path> after = finder.findPath(Point(0, 0), Point(0, 1));
        EXPECT_EQ(after ? after->getLength() : -1, c.length);
    }
}

TEST(PathFinder, WarpHoleClearedOpensTheWay)
{
    Ref<game::Maze> maze = test::mazeFromMap({ "#######", "#. W .#", "#######" });
    PathFinder finder;
    finder.resizeToMaze(*maze);
    // The failed search must come first, so that a kept "no way" would be caught after the hole is
    // cleared.
    EXPECT_EQ(finder.findPath(Point(0, 0), Point(2, 0)), nullptr);
    maze->clearCellFlag(Point(1, 0), game::CellFlag::WarpHole);
    EXPECT_NE(finder.findPath(Point(0, 0), Point(2, 0)), nullptr);
}

// Walls on the four sides of one cell.
Ref<game::Maze> openWithWalledCell(int32_t side, const Point& walled)
{
    Ref<game::Maze> maze = test::openMaze(side, side);
    // For a corner cell such as (299, 299) in a 300 by 300 maze two of the neighbours lie outside,
    // so the loop relies on setEdgeType accepting them.
    for (const Direction d : kDirections)
        maze->setEdgeType(walled, walled + game::directionStep(d), EdgeType::Wall);
    return maze;
}

// A search from the first cell to the goal, and one answer expected of it (the test says which).
struct GoalCase {
    const char* name;
    Ref<game::Maze> maze;
    Point goal;
    bool answer;
};

// A cell whose four edges may only be crossed out of it: it hangs together with the rest of the maze, but
// no way leads in.
Ref<game::Maze> openWithExitOnlyCell(int32_t side, const Point& cell)
{
    Ref<game::Maze> maze = test::openMaze(side, side);
    // An edge keeps the type seen crossing it southward or eastward.
    for (const Direction d : kDirections) {
        // Take the cell's north edge: crossed southward it leads in, so it gets OneWayBack and can
        // only be crossed northward, out of the cell. The south edge already leads out in its
        // stored sense and gets OneWay.
        const bool leavesSouthOrEast = d == game::Direction::South || d == game::Direction::East;
        maze->setEdgeType(
            cell, cell + game::directionStep(d), leavesSouthOrEast ? EdgeType::OneWay : EdgeType::OneWayBack);
    }
    return maze;
}

// A goal that no edge joins to the start's part of the maze, crossed in either sense, is answered before
// any search; one cut off only by one-way edges still takes a search to answer.
TEST(PathFinder, AGoalInAnotherPartOfTheMazeIsAnsweredWithoutSearching)
{
    test::FakeApp app;
    // Here the flag says whether the finder had to search. Every row has no way to its goal.
    const GoalCase cases[] = {
        { "walled cell", openWithWalledCell(300, Point(299, 299)), { 299, 299 }, false },
        { "walled room", test::mazeFromMap({ "#########", "#. . .#.#", "#########" }), { 3, 0 }, false },
        { "cell left only by one-way edges", openWithExitOnlyCell(64, Point(40, 40)), { 40, 40 }, true },
    };
    for (const GoalCase& c : cases) {
        SCOPED_TRACE(c.name);
        PathFinder finder;
        finder.resizeToMaze(*c.maze);
        EXPECT_EQ(finder.findPath(Point(0, 0), c.goal), nullptr);
        // The work counted is that of the latest call, so it must be read before the next
        // findPath.
        EXPECT_EQ(finder.getLastSearchWork() > 0, c.answer);
        // Standing on the goal is still a path of one cell, even where no way leads in.
        EXPECT_NE(finder.findPath(c.goal, c.goal), nullptr);
    }
    // A maze of 300 by 300 is large enough for a full search to pass the bound and log, as the
    // last test shows, so an empty log confirms that none was run for the walled cell.
    EXPECT_TRUE(app.logLines.empty());

    // Opening one wall joins the parts.
    Ref<game::Maze> maze = openWithWalledCell(8, Point(7, 7));
    PathFinder finder;
    finder.resizeToMaze(*maze);
    EXPECT_EQ(finder.findPath(Point(0, 0), Point(7, 7)), nullptr);
    // The finder has already answered for the separate parts, so it must work them out again once
    // an edge changes. The way is then 7 + 7 = 14 steps.
    maze->setEdgeType(Point(7, 7), Point(6, 7), EdgeType::Open);
    Ref<Path> path = finder.findPath(Point(0, 0), Point(7, 7));
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->getLength(), 14);
}

TEST(PathFinder, SixtyFourSquareMazesFitInTheBound)
{
    test::FakeApp app;
    // Here the flag says whether a path is found. The rows range from a wide open maze to one long
    // winding corridor and a search that must exhaust all it can reach.
    const GoalCase cases[] = {
        { "open, far corner", test::openMaze(64, 64), { 63, 63 }, true },
        { "serpentine, far end", serpentine(64), { 0, 63 }, true },
        { "open, goal walled off", openWithWalledCell(64, Point(40, 40)), { 40, 40 }, false },
        { "open, goal behind one-way edges", openWithExitOnlyCell(64, Point(40, 40)), { 40, 40 }, false },
    };
    for (const GoalCase& c : cases) {
        SCOPED_TRACE(c.name);
        PathFinder finder;
        finder.resizeToMaze(*c.maze);
        Ref<Path> path = finder.findPath(Point(0, 0), c.goal);
        EXPECT_EQ(path != nullptr, c.answer);
        EXPECT_LE(finder.getLastSearchWork(), PathFinder::kMaxSearchWork);
    }
    // Nothing logged means that the null answers came from a complete result and not from giving
    // up at the bound.
    EXPECT_TRUE(app.logLines.empty());
}

TEST(PathFinder, BoundedSearchAnswersNoWayAndLogsOnce)
{
    test::FakeApp app;
    // One-way edges join the goal to the rest, so the check made before searching doesn't refuse
    // it, and the search spreads through up to 90,000 cells without ever getting in.
    Ref<game::Maze> maze = openWithExitOnlyCell(300, Point(299, 299));
    PathFinder finder;
    finder.resizeToMaze(*maze);
    EXPECT_EQ(finder.findPath(Point(0, 0), Point(299, 299)), nullptr);
    // The count ends above the limit when a search gives up, which tells that case from one that
    // just fits.
    EXPECT_GT(finder.getLastSearchWork(), PathFinder::kMaxSearchWork);
    // A different start makes this a second search that has to give up, yet the log must still
    // hold a single line.
    EXPECT_EQ(finder.findPath(Point(1, 0), Point(299, 299)), nullptr);
    EXPECT_EQ(app.logLines.size(), 1u);
    // Near goals are still found.
    EXPECT_NE(finder.findPath(Point(0, 0), Point(20, 20)), nullptr);
}

} // namespace
