/*
 * Walks a PathMover through small mazes drawn as text and checks its heading, the cells it reaches
 * and when it counts as done. The tests share one order: build the maze, set the speed, set the
 * target, then feed frames of chosen length. An update returns how many cells it reached, and
 * cellReachedSignal carries those cells to a connected receiver.
 */
#include "game/creatures/PathMover.h"

#include <gtest/gtest.h>

#include "MazeMap.h"
#include "MoverTestSupport.h"
#include "engine/core/Signal.h"

namespace {

using engine::Point;
using engine::Ref;
using game::Direction;
using game::PathMover;
using test::frame;
using enum game::Direction;

class CellRecorder : public engine::SignalReceiver {
public:
    void onCell(const Point& cell) { cells.push_back(cell); }

    std::vector<Point> cells;
};

// Cells sit on the odd rows and columns, so this is three cells wide and two high. The rows join
// only at the east end, so (0, 0) to (0, 1) takes five steps.
const std::vector<std::string> kHook = { "#######", "#. . .#", "##### #", "#. . .#", "#######" };

TEST(PathMover, TargetAtItsOwnCellStandsDone)
{
    Ref<game::Maze> maze = test::mazeFromMap(kHook);
    Ref<PathMover> mover = new PathMover(*maze);
    mover->setSecondsPerCell(0.25f);
    mover->placeAt(Point(1, 0));
    mover->setTarget(Point(1, 0));
    EXPECT_EQ(mover->update(frame(0.1f)), 0);
    EXPECT_TRUE(mover->isDone());
    EXPECT_EQ(mover->getDirection(), None);
    EXPECT_EQ(mover->getPath(), nullptr);
}

TEST(PathMover, WalksTheShortestWaySignallingEveryCell)
{
    Ref<game::Maze> maze = test::mazeFromMap(kHook);
    Ref<PathMover> mover = new PathMover(*maze);
    CellRecorder recorder;
    mover->cellReachedSignal.connect(&recorder, &CellRecorder::onCell);
    mover->setSecondsPerCell(0.25f);
    mover->placeAt(Point(0, 0));
    mover->setTarget(Point(0, 1));
    mover->update(frame(0.0f));
    EXPECT_EQ(mover->getDirection(), East);
    EXPECT_EQ(mover->getPath()->getCells().size(), 3u);
    EXPECT_FALSE(mover->isDone());
    // At 0.25 s per cell, a frame of 0.25 s reaches exactly one cell. The bound of five ends the
    // loop even if the mover never arrives.
    for (int32_t i = 0; i < 5 && !mover->isDone(); ++i)
        EXPECT_EQ(mover->update(frame(0.25f)), 1);
    EXPECT_TRUE(mover->isDone());
    EXPECT_EQ(recorder.cells, (std::vector<Point> { { 1, 0 }, { 2, 0 }, { 2, 1 }, { 1, 1 }, { 0, 1 } }));
    EXPECT_EQ(mover->getPosition(), maze->cellToPixel(Point(0, 1)));
    EXPECT_EQ(mover->getToPoint(), maze->cellToPixel(Point(0, 1)));
    // Arrived, it stands and signals nothing more.
    EXPECT_EQ(mover->update(frame(0.25f)), 0);
    EXPECT_EQ(recorder.cells.size(), 5u);
}

TEST(PathMover, ChangedTargetIsFollowedFromTheNextCell)
{
    Ref<game::Maze> maze = test::openMaze(6, 1);
    Ref<PathMover> mover = new PathMover(*maze);
    mover->setSecondsPerCell(0.5f);
    mover->placeAt(Point(2, 0));
    mover->setTarget(Point(5, 0));
    mover->update(frame(0.0f));
    EXPECT_EQ(mover->getDirection(), East);
    // The target changes between (2, 0) and (3, 0). The mover must finish that step and turn west
    // only at (3, 0).
    mover->setTarget(Point(0, 0));
    EXPECT_EQ(mover->getToCell(), Point(3, 0));
    mover->update(frame(0.5f));
    EXPECT_EQ(mover->getCell(), Point(3, 0));
    EXPECT_EQ(mover->getDirection(), West);
}

TEST(PathMover, NoWayLeavesItStanding)
{
    // The bar is a wall between cells 1 and 2, which cuts the target off from the start.
    Ref<game::Maze> maze = test::mazeFromMap({ "#######", "#. .|.#", "#######" });
    Ref<PathMover> mover = new PathMover(*maze);
    mover->setSecondsPerCell(0.5f);
    mover->placeAt(Point(0, 0));
    mover->setTarget(Point(2, 0));
    EXPECT_EQ(mover->update(frame(0.1f)), 0);
    EXPECT_EQ(mover->getDirection(), None);
    EXPECT_FALSE(mover->isDone());
    EXPECT_EQ(mover->getPath(), nullptr);
}

TEST(PathMover, ReceiverDestroyedByItsOwnHandlerIsSafe)
{
    // A follower's handler may end the chase (and the mover with it) when the cell is reached.
    class Ender : public engine::SignalReceiver {
    public:
        void onCell(const Point&) { mover.reset(); }
        Ref<PathMover> mover;
    };
    Ref<game::Maze> maze = test::openMaze(4, 1);
    Ender ender;
    ender.mover = new PathMover(*maze);
    ender.mover->cellReachedSignal.connect(&ender, &Ender::onCell);
    ender.mover->setSecondsPerCell(0.5f);
    ender.mover->setTarget(Point(3, 0));
    ender.mover->update(frame(0.0f));
    // A plain pointer, because another Ref would keep the mover alive through the handler. It must
    // not be used after the update, which drops the test's last reference.
    PathMover* mover = ender.mover.get();
    EXPECT_EQ(mover->update(frame(0.5f)), 1);
    EXPECT_EQ(ender.mover, nullptr);
}

} // namespace
