/*
 * Drives SlideMover, and at the end StraightMover, through small text-drawn or open mazes and
 * checks where each one stops. A test builds a maze, sets the seconds per cell, puts the mover
 * down or starts it, and then updates it in half-second frames until it says it is done. Starting
 * with a given direction and count tests the stopping rules alone, while placing or resuming
 * without a direction lets the mover choose its own slide. The pace has to be set before the
 * frames run, because the frame caps in the loops count on about one cell per frame.
 */
#include "game/creatures/SlideMover.h"

#include <gtest/gtest.h>

#include "MazeMap.h"
#include "MoverTestSupport.h"
#include "engine/core/Random.h"
#include "engine/io/AttributeSet.h"

namespace {

using engine::Point;
using engine::Ref;
using game::Direction;
using game::SlideMover;
using game::StraightMover;
using test::frame;
using enum game::Direction;

// Runs the mover until it is done; the number of cells it ended away from where it started.
int32_t slideLength(SlideMover& mover, const Point& from)
{
    // The cap keeps a mover that never finishes from hanging the test. The longest slide asked for
    // here is five cells, so 50 frames are ample, and running out of them fails the check below.
    for (int32_t i = 0; i < 50 && !mover.isDone(); ++i)
        mover.update(frame(0.5f));
    EXPECT_TRUE(mover.isDone());
    // The distance carries no direction, so callers that care which way the mover went check the
    // cell as well.
    return game::manhattanDistance(from, mover.getCell());
}

TEST(SlideMover, SlidesThreeToFiveCellsInACorridor)
{
    // From cell 10 of 20 there are ten cells to the west and nine to the east, so the corridor's
    // end can't cut short a slide of up to five.
    Ref<game::Maze> maze = test::openMaze(20, 1);
    // Indexed by slide length, 0 to 5. The two ASSERTs on the length must come before the count,
    // or a wrong length would write outside the vector.
    std::vector<int32_t> seen(6, 0);
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        engine::seedRandom(seed);
        Ref<SlideMover> mover = new SlideMover(*maze);
        mover->setSecondsPerCell(0.5f);
        mover->placeAt(Point(10, 0));
        const int32_t length = slideLength(*mover, Point(10, 0));
        ASSERT_GE(length, 3);
        ASSERT_LE(length, 5);
        ++seen[static_cast<size_t>(length)];
        EXPECT_EQ(mover->getDirection(), None);
        EXPECT_EQ(mover->getPosition(), maze->cellToPixel(mover->getCell()));
    }
    // Across the 60 seeds each length has to turn up at least once, so a range that lost one of
    // its ends fails here.
    EXPECT_GT(seen[3], 0);
    EXPECT_GT(seen[4], 0);
    EXPECT_GT(seen[5], 0);
}

TEST(SlideMover, StartedSlideTable)
{
    // In a map row, cell x is the character at 1 + 2x and the character after it is the edge to
    // the next cell. In "#. . .|. . . .#" the wall stands between cells 2 and 3, so a slide from
    // cell 0 ends after 2. Rows that test an obstacle ask for more cells than they can get, so it
    // is the obstacle and not the count that stops them.
    struct Case {
        const char* name;
        std::vector<std::string> map;
        int32_t cells;
        int32_t length;
    } cases[] = {
        { "full length", { "###############", "#. . . . . . .#", "###############" }, 4, 4 },
        { "stops at a wall", { "###############", "#. . .|. . . .#", "###############" }, 5, 2 },
        { "stops before a warp hole", { "###############", "#. . . W . . .#", "###############" }, 5, 2 },
        { "runs on through the hero's start", { "###############", "#. S . . . . .#", "###############" }, 4,
            4 },
        { "stops at a one-way edge against it", { "###############", "#. .<. . . . .#", "###############" },
            5, 1 },
        { "first step blocked: no slide", { "###############", "#.|. . . . . .#", "###############" }, 5, 0 },
        { "first step onto a warp hole: no slide",
            { "###############", "#. W . . . . .#", "###############" }, 5, 0 },
        { "no cells: no slide", { "###############", "#. . . . . . .#", "###############" }, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<game::Maze> maze = test::mazeFromMap(c.map);
        Ref<SlideMover> mover = new SlideMover(*maze);
        mover->setSecondsPerCell(0.5f);
        mover->start(Point(0, 0), East, c.cells);
        EXPECT_EQ(slideLength(*mover, Point(0, 0)), c.length);
        // The length alone would also accept a slide to the wrong side, so the cell must lie in
        // the row and not west of the start.
        EXPECT_EQ(mover->getCell().y, 0);
        EXPECT_GE(mover->getCell().x, 0);
        EXPECT_EQ(mover->getPosition(), maze->cellToPixel(mover->getCell()));
    }
}

TEST(SlideMover, DoneSliderStandsUntilStartedAgain)
{
    Ref<game::Maze> maze = test::openMaze(12, 1);
    Ref<SlideMover> mover = new SlideMover(*maze);
    mover->setSecondsPerCell(0.5f);
    // Two cells east from cell 2 ends at cell 4, and the second slide, three cells west, ends at
    // cell 1. Both stay clear of the ends of the corridor, so the count alone decides the lengths.
    mover->start(Point(2, 0), East, 2);
    slideLength(*mover, Point(2, 0));
    const Point stopped = mover->getCell();
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(mover->update(frame(0.5f)), 0);
    EXPECT_EQ(mover->getCell(), stopped);
    EXPECT_EQ(mover->getCellsMoved(), 0);
    // A new start is what wakes a finished mover; the updates above leave it where it stood.
    mover->start(stopped, West, 3);
    EXPECT_FALSE(mover->isDone());
    EXPECT_EQ(slideLength(*mover, stopped), 3);
}

TEST(SlideMover, SlideWeightTable)
{
    // The weights are listed north, east, south, west, for a mover in the middle cell of a 3 by 3
    // maze. Unlike a slide already started, which runs on through the hero's start, the choice of
    // a new direction gives that cell no weight.
    struct Case {
        const char* name;
        std::vector<std::string> map;
        Direction heading;
        std::array<int32_t, 4> weights;
    } cases[] = {
        { "open junction", { "#######", "#. . .#", "#     #", "#. . .#", "#     #", "#. . .#", "#######" },
            None, { 100, 100, 100, 100 } },
        { "turning back weighs 20",
            { "#######", "#. . .#", "#     #", "#. . .#", "#     #", "#. . .#", "#######" }, East,
            { 100, 100, 100, 20 } },
        { "never toward a warp hole or the hero's start",
            { "#######", "#. W .#", "#     #", "#. . S#", "#     #", "#. . .#", "#######" }, None,
            { 0, 0, 100, 100 } },
        { "walls east and west",
            { "#######", "#. . .#", "### ###", "#.|.|.#", "### ###", "#. . .#", "#######" }, None,
            { 100, 0, 100, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<game::Maze> maze = test::mazeFromMap(c.map);
        Ref<SlideMover> mover = new SlideMover(*maze);
        // No direction and no cells puts the mover on the middle cell without a slide. The heading
        // has to be set before the weights are computed, since the way back is judged from it:
        // heading east, west drops from 100 to 20.
        mover->start(Point(1, 1), None, 0);
        mover->setDirection(c.heading);
        mover->computeWeights();
        const std::array<int32_t, 4> weights = { mover->getWeight(North), mover->getWeight(East),
            mover->getWeight(South), mover->getWeight(West) };
        EXPECT_EQ(weights, c.weights);
    }
}

TEST(SlideMover, BoxedInBeginsNoSlideAndIsDoneAtItsNextCheck)
{
    Ref<game::Maze> maze = test::openMaze(3, 3);
    test::closeAllEdges(*maze);
    Ref<SlideMover> mover = new SlideMover(*maze);
    mover->setSecondsPerCell(0.5f);
    mover->placeAt(Point(1, 1));
    // Placing the mover already works out the weights, and with every edge closed they add up to
    // nothing. It is still not done until an update has run, so code that waits for isDone needs
    // that one frame.
    EXPECT_EQ(mover->getWeightTotal(), 0);
    EXPECT_FALSE(mover->isDone());
    mover->update(frame(0.5f));
    EXPECT_TRUE(mover->isDone());
    EXPECT_EQ(mover->getCell(), Point(1, 1));
    EXPECT_EQ(mover->getPosition(), maze->cellToPixel(Point(1, 1)));
}

TEST(SlideMover, ResumeTakesOverAStepUnderWay)
{
    Ref<game::Maze> maze = test::openMaze(20, 1);
    Ref<SlideMover> mover = new SlideMover(*maze);
    mover->setSecondsPerCell(0.5f);
    // The numbers fit cells 32 pixels wide with centres at 48 and 80: x = 56 is 8 pixels past the
    // centre of cell 1, and 8 / 32 gives the progress of 0.25.
    mover->resume(engine::Vec2(56.0f, 16.0f), East);
    EXPECT_EQ(mover->getCell(), Point(1, 0));
    EXPECT_EQ(mover->getToCell(), Point(2, 0));
    EXPECT_NEAR(mover->getProgress(), 0.25f, 1e-5f);
    // Measured from cell 1, so the step taken over counts as the first of the three to five cells.
    const int32_t length = slideLength(*mover, Point(1, 0));
    EXPECT_GE(length, 3);
    EXPECT_LE(length, 5);

    // Standing, it picks a slide of its own.
    mover->resume(maze->cellToPixel(Point(10, 0)), None);
    EXPECT_NE(mover->getDirection(), None);
    EXPECT_EQ(mover->getCell(), Point(10, 0));
}

TEST(SlideMover, ReadsTheSlideDistance)
{
    Ref<game::Maze> maze = test::openMaze(3, 3);
    Ref<SlideMover> mover = new SlideMover(*maze);
    EXPECT_EQ(mover->getSlideDist(), engine::IntRange(3, 5));
    engine::AttributeSet attributes;
    attributes.setString("slideDist", "(1, 2)");
    // The rate is read as seconds per cell, so a larger number makes a slower mover.
    attributes.setString("rate", "0.3");
    mover->readParams(attributes);
    EXPECT_EQ(mover->getSlideDist(), engine::IntRange(1, 2));
    EXPECT_FLOAT_EQ(mover->getSecondsPerCell(), 0.3f);
}

TEST(StraightMover, FreshMoverIsDone)
{
    Ref<game::Maze> maze = test::openMaze(5, 1);
    Ref<StraightMover> mover = new StraightMover(*maze);
    mover->setSecondsPerCell(0.5f);
    // Without a call to go there is nothing to finish, so it counts as done and an update leaves
    // it in place.
    EXPECT_TRUE(mover->isDone());
    EXPECT_EQ(mover->update(frame(0.5f)), 0);
    EXPECT_EQ(mover->getCell(), Point(0, 0));
}

TEST(StraightMover, GoesOnUntilBlockedTable)
{
    // A straight mover has no cell count and only a blocked edge ends its run. A warp hole does
    // not stop it, where a slide ends in front of one.
    struct Case {
        const char* name;
        std::vector<std::string> map;
        int32_t endX;
    } cases[] = {
        { "to the maze's edge", { "###########", "#. . . . .#", "###########" }, 4 },
        { "stops at a wall", { "###########", "#. . .|. .#", "###########" }, 2 },
        { "stops at a one-way edge against it", { "###########", "#. .<. . .#", "###########" }, 1 },
        { "through warp holes", { "###########", "#. W . . .#", "###########" }, 4 },
        { "blocked at once", { "###########", "#.|. . . .#", "###########" }, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<game::Maze> maze = test::mazeFromMap(c.map);
        Ref<StraightMover> mover = new StraightMover(*maze);
        mover->setSecondsPerCell(0.5f);
        mover->placeAt(Point(0, 0));
        mover->go(East);
        // Five cells need far fewer than 20 frames; the cap only ends a run that fails to stop.
        for (int32_t i = 0; i < 20 && !mover->isDone(); ++i)
            mover->update(frame(0.5f));
        EXPECT_TRUE(mover->isDone());
        EXPECT_EQ(mover->getCell(), Point(c.endX, 0));
        EXPECT_EQ(mover->getDirection(), None);
    }
}

} // namespace
