/*
 * Drives the base Mover through a subclass that heads the same way at every cell, along a maze of
 * ten cells in one row, so that each expected position can be worked out by hand. The tests set
 * the seconds per cell, feed in frames of a chosen length, and compare the cells, the progress
 * between them and the count of cells completed. They also cover stopping at a cell limit and
 * resuming from a pixel position between two cells.
 */
#include "game/creatures/Mover.h"

#include <cmath>
#include <gtest/gtest.h>

#include "MazeMap.h"
#include "MoverTestSupport.h"
#include "engine/io/AttributeSet.h"

namespace {

using engine::Point;
using engine::Ref;
using engine::Vec2;
using game::Direction;
using game::Direction::East;
using game::Direction::None;
using game::Direction::West;
using test::frame;

// Goes one way at every cell, whatever the maze says.
class LineMover : public game::Mover {
public:
    LineMover(game::Maze& maze, Direction way)
        : Mover(maze)
        , m_way(way)
    {
    }

protected:
    void chooseNextStep() override
    {
        // With None no step is begun, so the mover has nothing to walk.
        if (m_way != None)
            beginStep(m_way);
    }

private:
    Direction m_way;
};

float centreX(int32_t cellX)
{
    // With the 32-pixel cells that the resume table implies, cell 1 has its centre at 32 + 16 =
    // 48.
    return static_cast<float>(cellX * test::kMapCellSize + test::kMapCellSize / 2);
}

class MoverTest : public ::testing::Test {
protected:
    Ref<game::Maze> maze = test::openMaze(10, 1);
};

TEST_F(MoverTest, FreshMoverStandsAtTheFirstCell)
{
    Ref<LineMover> mover = new LineMover(*maze, East);
    EXPECT_EQ(mover->getCell(), Point(0, 0));
    EXPECT_EQ(mover->getToCell(), Point(0, 0));
    EXPECT_EQ(mover->getDirection(), None);
    // Standing is stored as a finished step: both cells are the same and the progress is 1.
    EXPECT_EQ(mover->getProgress(), 1.0f);
    EXPECT_EQ(mover->getPosition(), maze->cellToPixel(Point(0, 0)));
    EXPECT_EQ(mover->getSpeedFactor(), 1.0f);
    EXPECT_EQ(mover->getCellLimit(), 0);
    EXPECT_FALSE(mover->isDone());
}

TEST_F(MoverTest, ReadsTheRate)
{
    Ref<LineMover> mover = new LineMover(*maze, East);
    engine::AttributeSet attributes;
    mover->readParams(attributes);
    // A missing rate gives a tiny positive time per cell, not zero.
    EXPECT_FLOAT_EQ(mover->getSecondsPerCell(), 0.001f);
    attributes.setString("rate", "0.5");
    mover->readParams(attributes);
    EXPECT_FLOAT_EQ(mover->getSecondsPerCell(), 0.5f);
}

TEST_F(MoverTest, TimingTable)
{
    // Cells walked are seconds * factor / secondsPerCell. For 0.85 s at 0.5 s per cell that is
    // 1.7: one cell completed and 0.7 of the next. A frame completes one cell at most, and what is
    // left over is cut to one cell, so 3 cells give one completed and a progress of 1. A rate of
    // zero must give no progress instead of a division by zero.
    struct Case {
        const char* name;
        float secondsPerCell;
        float factor;
        float seconds;
        int32_t cellX;
        int32_t toCellX;
        float progress;
        int32_t completed;
    } cases[] = {
        { "half a cell", 0.5f, 1.0f, 0.25f, 0, 1, 0.5f, 0 },
        { "one cell", 0.5f, 1.0f, 0.5f, 1, 2, 0.0f, 1 },
        { "one cell at double speed", 0.5f, 2.0f, 0.25f, 1, 2, 0.0f, 1 },
        { "half a cell at double speed", 0.5f, 2.0f, 0.125f, 0, 1, 0.5f, 0 },
        { "1.7 cells", 0.5f, 1.0f, 0.85f, 1, 2, 0.7f, 1 },
        { "3 cells: the excess is one cell at most", 0.5f, 1.0f, 1.5f, 1, 2, 1.0f, 1 },
        { "no rate: no progress", 0.0f, 1.0f, 1.0f, 0, 1, 0.0f, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<LineMover> mover = new LineMover(*maze, East);
        mover->setSecondsPerCell(c.secondsPerCell);
        mover->setSpeedFactor(c.factor);
        // A frame of no time begins the first step at its very start.
        EXPECT_EQ(mover->update(frame(0.0f)), 0);
        ASSERT_EQ(mover->getProgress(), 0.0f);

        EXPECT_EQ(mover->update(frame(c.seconds)), c.completed);
        EXPECT_EQ(mover->getCell(), Point(c.cellX, 0));
        EXPECT_EQ(mover->getToCell(), Point(c.toCellX, 0));
        EXPECT_NEAR(mover->getProgress(), c.progress, 1e-5f);
        // The position runs in a straight line between the centres: at 1.7 cells x is 48 + 0.7 *
        // 32 = 70.4.
        const float expectedX = centreX(c.cellX) + c.progress * static_cast<float>(test::kMapCellSize);
        EXPECT_NEAR(mover->getPosition().x, expectedX, 1e-3f);
        EXPECT_EQ(mover->getCellsMoved(), c.completed);
    }
}

TEST_F(MoverTest, StepBegunAtAFullCellCompletesInTheNextFrame)
{
    Ref<LineMover> mover = new LineMover(*maze, East);
    mover->setSecondsPerCell(0.5f);
    mover->update(frame(0.0f));
    mover->update(frame(1.5f));
    // The long frame left the second step at progress 1. Even a frame of no time completes it and
    // begins the third step at 0.
    EXPECT_EQ(mover->update(frame(0.0f)), 1);
    EXPECT_EQ(mover->getCell(), Point(2, 0));
    EXPECT_EQ(mover->getProgress(), 0.0f);
}

TEST_F(MoverTest, StandingMoverStartsAdvancedByTheFrame)
{
    Ref<LineMover> mover = new LineMover(*maze, East);
    mover->setSecondsPerCell(1.0f);
    // No empty frame comes first here: one update both begins the step and moves it on by 0.25 s.
    EXPECT_EQ(mover->update(frame(0.25f)), 0);
    EXPECT_EQ(mover->getDirection(), East);
    EXPECT_NEAR(mover->getProgress(), 0.25f, 1e-6f);
}

TEST_F(MoverTest, LimitStopsWithTheOvershootKept)
{
    Ref<LineMover> mover = new LineMover(*maze, East);
    mover->setSecondsPerCell(0.5f);
    mover->setCellLimit(3);
    mover->update(frame(0.0f));
    mover->update(frame(0.5f));
    mover->update(frame(0.5f));
    // The mover stands at cell 2, and 0.6 s is worth 1.2 cells. The third cell reaches the limit,
    // so no new step begins, and the remaining 0.2 is kept as overshoot, counted in cells and not
    // in seconds.
    EXPECT_EQ(mover->update(frame(0.6f)), 1);
    EXPECT_EQ(mover->getCell(), Point(3, 0));
    EXPECT_EQ(mover->getCellsMoved(), 3);
    EXPECT_NEAR(mover->getOvershoot(), 0.2f, 1e-5f);
    EXPECT_EQ(mover->getProgress(), 1.0f);
    EXPECT_EQ(mover->getPosition(), maze->cellToPixel(Point(3, 0)));
    EXPECT_EQ(mover->getDirection(), East);

    // It stays where it stopped, counting on until its owner replaces it.
    EXPECT_EQ(mover->update(frame(0.1f)), 1);
    EXPECT_EQ(mover->getCell(), Point(3, 0));
    EXPECT_EQ(mover->getCellsMoved(), 4);

    // Setting the limit again, even to the same value, restarts the count and lets the mover walk
    // on.
    mover->setCellLimit(3);
    EXPECT_EQ(mover->getCellsMoved(), 0);
    mover->update(frame(0.25f));
    EXPECT_EQ(mover->getOvershoot(), 0.0f);
    EXPECT_EQ(mover->getToCell(), Point(4, 0));
}

TEST_F(MoverTest, ResumeTable)
{
    // Progress is the distance from the centre of the cell left, over 32 pixels. At x = 40 going
    // east it is (40 - 16) / 32 = 0.75, and at x = 56 going west from cell 2 it is (80 - 56) / 32
    // = 0.75. East of the last centre there is no next cell, so the step from cell 8 is stretched
    // past its end: (310 - 272) / 32 = 1.1875.
    struct Case {
        const char* name;
        float x;
        Direction direction;
        int32_t cellX;
        int32_t toCellX;
        float progress;
    } cases[] = {
        { "a quarter past the cell behind", 40.0f, East, 0, 1, 0.75f },
        { "halfway", 32.0f, East, 0, 1, 0.5f },
        { "nearer the cell ahead", 56.0f, East, 1, 2, 0.25f },
        { "at a centre: the step into it", 48.0f, East, 0, 1, 1.0f },
        { "going west", 56.0f, West, 2, 1, 0.75f },
        { "no cell ahead: the step into the last cell", 310.0f, East, 8, 9, 1.1875f },
        { "no direction: standing at the nearest cell", 56.0f, None, 1, 1, 1.0f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<LineMover> mover = new LineMover(*maze, East);
        const Vec2 position(c.x, 16.0f);
        mover->resume(position, c.direction);
        EXPECT_EQ(mover->getCell(), Point(c.cellX, 0));
        EXPECT_EQ(mover->getToCell(), Point(c.toCellX, 0));
        EXPECT_NEAR(mover->getProgress(), c.progress, 1e-5f);
        // Only a mover without a direction snaps to a centre. With a heading, the exact pixel
        // position must survive so that a monster changing movers doesn't jump.
        if (c.direction == None)
            EXPECT_EQ(mover->getPosition(), maze->cellToPixel(Point(c.cellX, 0)));
        else
            EXPECT_EQ(mover->getPosition(), position);
    }
}

TEST_F(MoverTest, ResumedStepGoesOnWithItsProgress)
{
    Ref<LineMover> mover = new LineMover(*maze, East);
    mover->setSecondsPerCell(1.0f);
    mover->resume(Vec2(40.0f, 16.0f), East);
    // The resumed 0.75 and this frame's 0.25 add up to one full cell, so the step completes and
    // the next one begins.
    EXPECT_EQ(mover->update(frame(0.25f)), 1);
    EXPECT_EQ(mover->getCell(), Point(1, 0));
    EXPECT_EQ(mover->getToCell(), Point(2, 0));
}

TEST(MoverZeroLength, ResumeOnAMazeWithoutCellSizeKeepsThePosition)
{
    Ref<game::Maze> maze = new game::Maze();
    // A cell size of 0 puts all the centres on one point, so a progress found by dividing by the
    // step's length would be 0 / 0 or infinite.
    maze->init(4, 4, 0, Point(0, 0));
    Ref<LineMover> mover = new LineMover(*maze, East);
    mover->setSecondsPerCell(0.5f);
    const Vec2 position(5.0f, 7.0f);
    mover->resume(position, East);
    EXPECT_EQ(mover->getPosition(), position);
    EXPECT_FALSE(std::isnan(mover->getProgress()));
    // A bad progress could also reach the position through the next update, so both coordinates
    // are checked after it.
    mover->update(frame(0.1f));
    EXPECT_FALSE(std::isnan(mover->getPosition().x));
    EXPECT_FALSE(std::isnan(mover->getPosition().y));
}

} // namespace
