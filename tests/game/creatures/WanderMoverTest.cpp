/*
 * Checks how the wandering mover weighs the ways out of a cell and how it then steps through a
 * maze. The weight tests place a mover, give it a heading, call computeWeights and then read the
 * weights or draw from them, in that order. The walking tests use arriveAt or update, where the
 * mover chooses its next heading itself. Together they pin the scale: 200 straight on, 130 to a
 * side, 2 back, 0 for a closed way, and 60 straight on after a long run. Frame times are matched
 * to the seconds per cell, so the number of steps is known beforehand.
 */
#include "game/creatures/WanderMover.h"

#include <array>
#include <gtest/gtest.h>

#include "MazeMap.h"
#include "MoverTestSupport.h"
#include "engine/core/Random.h"
#include "engine/io/AttributeSet.h"

namespace {

using engine::Point;
using engine::Ref;
using game::Direction;
using game::WanderMover;
using test::frame;
using enum game::Direction;

// The order north, east, south, west is the one in which the table below writes its expected
// weights.
std::array<int32_t, 4> weightsOf(const WanderMover& mover)
{
    return { mover.getWeight(North), mover.getWeight(East), mover.getWeight(South), mover.getWeight(West) };
}

TEST(WanderMover, WeightTable)
{
    // Cells sit on the odd columns and rows of a map, counted from zero, with their edges between
    // them, so cell (1, 1) is column 3 of row 3. In the warp case W is the cell to the north, so a
    // side weight drops from 130 to 0 while east keeps its 200. In the one-way case the arrows
    // above and below point into the cell and close both ways, and the two beside it point out and
    // leave 130 each.
    struct Case {
        const char* name;
        std::vector<std::string> map;
        Point cell;
        Direction heading;
        std::array<int32_t, 4> weights;
    } cases[] = {
        { "dead end: only the way back", { "#######", "#. . .#", "#######" }, { 2, 0 }, East,
            { 0, 0, 0, 2 } },
        { "junction going east",
            { "#######", "#. . .#", "#     #", "#. . .#", "#     #", "#. . .#", "#######" }, { 1, 1 }, East,
            { 130, 200, 130, 2 } },
        { "standing: every open way alike",
            { "#######", "#. . .#", "#     #", "#. . .#", "#     #", "#. . .#", "#######" }, { 1, 1 }, None,
            { 130, 130, 130, 130 } },
        { "a warp hole ahead weighs nothing",
            { "#######", "#. W .#", "#     #", "#. . .#", "#     #", "#. . .#", "#######" }, { 1, 1 }, East,
            { 0, 200, 130, 2 } },
        { "walls weigh nothing whatever the heading",
            { "#######", "#. . .#", "### ###", "#.|. .#", "### ###", "#. . .#", "#######" }, { 1, 1 }, West,
            { 130, 2, 130, 0 } },
        { "one-way edges count only forward",
            { "#######", "#. . .#", "###v###", "#.<.>.#", "###^###", "#. . .#", "#######" }, { 1, 1 }, South,
            { 0, 130, 0, 130 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<game::Maze> maze = test::mazeFromMap(c.map);
        Ref<WanderMover> mover = new WanderMover(*maze);
        mover->placeAt(c.cell);
        // The heading must be set before the weights are computed, because it decides which way is
        // ahead and which is back. With None there is neither, and each open way gets 130.
        mover->setDirection(c.heading);
        mover->computeWeights();
        EXPECT_EQ(weightsOf(*mover), c.weights);
        int32_t total = 0;
        for (int32_t weight : c.weights)
            total += weight;
        EXPECT_EQ(mover->getWeightTotal(), total);
    }
}

TEST(WanderMover, DeadEndTurnsBack)
{
    Ref<game::Maze> maze = test::mazeFromMap({ "#######", "#. . .#", "#######" });
    Ref<WanderMover> mover = new WanderMover(*maze);
    mover->setSecondsPerCell(1.0f);
    // The way back is the only one with a weight, 2 out of a total of 2, so the draw has one
    // possible result and needs no seed.
    test::arriveAt(*mover, Point(2, 0), East);
    EXPECT_EQ(mover->getDirection(), West);
    EXPECT_EQ(mover->getToCell(), Point(1, 0));
}

TEST(WanderMover, SeededPicksFollowTheWeights)
{
    Ref<game::Maze> maze = test::openMaze(3, 3);
    Ref<WanderMover> mover = new WanderMover(*maze);
    mover->placeAt(Point(1, 1));
    mover->setDirection(East);
    mover->computeWeights();
    // One counter for each of the four directions and a fifth for None, indexed by directionIndex.
    std::array<int32_t, 5> counts {};
    // Ten times the weight total of 462, so the expected counts are ten times the weights: 2000,
    // 1300, 1300 and 20.
    constexpr int32_t kDraws = 4620;
    for (int32_t i = 0; i < kDraws; ++i)
        ++counts[static_cast<size_t>(directionIndex(mover->pickWeighted()))];
    // 200 : 130 : 130 : 2 of 462.
    EXPECT_NEAR(counts[directionIndex(East)], 2000, 150);
    // One standard deviation is about 31 draws here and 34 for east, so a margin of 150 leaves
    // room for chance.
    EXPECT_NEAR(counts[directionIndex(North)], 1300, 150);
    EXPECT_NEAR(counts[directionIndex(South)], 1300, 150);
    EXPECT_LT(counts[directionIndex(West)], 60);
    EXPECT_EQ(counts[directionIndex(None)], 0);
}

TEST(WanderMover, BoxedInItStands)
{
    Ref<game::Maze> maze = test::openMaze(3, 3);
    test::closeAllEdges(*maze);
    Ref<WanderMover> mover = new WanderMover(*maze);
    mover->setSecondsPerCell(0.5f);
    test::arriveAt(*mover, Point(1, 1), East);
    // With each edge closed the weights add up to zero, and the draw answers None.
    EXPECT_EQ(mover->pickWeighted(), None);
    EXPECT_EQ(mover->getDirection(), None);
    // Standing, it completes no step however long it waits.
    EXPECT_EQ(mover->update(frame(1.0f)), 0);
    // The one step counted is the arrival that arriveAt brought about.
    EXPECT_EQ(mover->getCellsMoved(), 1);
}

TEST(WanderMover, StraightRunCountsStepsStraightOn)
{
    Ref<game::Maze> maze = test::openMaze(16, 16);
    Ref<WanderMover> mover = new WanderMover(*maze);
    mover->setSecondsPerCell(1.0f);
    engine::seedRandom(7);
    Direction previous = None;
    int32_t expected = 0;
    bool sawLongRun = false;
    for (int32_t i = 0; i < 400; ++i) {
        mover->update(frame(1.0f));
        const Direction direction = mover->getDirection();
        // A run counts repeats, not steps: east, east, east gives 0, 1, 2. A turn or a stop sets
        // it back to 0.
        expected = direction != None && direction == previous ? expected + 1 : 0;
        ASSERT_EQ(mover->getStraightRun(), expected) << "step " << i;
        previous = direction;
        if (expected > mover->getStraightRunLimit()) {
            // Long runs make straight on the lower weight.
            mover->computeWeights();
            // Straight on would weigh 200 in a short run. At 60 it falls below the 130 of a side
            // way, so a turn becomes likelier.
            EXPECT_EQ(mover->getWeight(direction), 60);
            sawLongRun = true;
            break;
        }
    }
    EXPECT_TRUE(sawLongRun);
}

TEST(WanderMover, ReadsTheDelayAndTheRate)
{
    Ref<game::Maze> maze = test::openMaze(3, 3);
    Ref<WanderMover> mover = new WanderMover(*maze);
    engine::AttributeSet attributes;
    attributes.setString("delayPerCell", "0.5");
    // The rate is read as seconds per cell, so a smaller value means a faster mover.
    attributes.setString("rate", "0.25");
    mover->readParams(attributes);
    EXPECT_FLOAT_EQ(mover->getDelayPerCell(), 0.5f);
    EXPECT_FLOAT_EQ(mover->getSecondsPerCell(), 0.25f);
}

TEST(WanderMover, DelayPausesAtEveryCellButNotOnTheWay)
{
    Ref<game::Maze> maze
        = test::mazeFromMap({ "###################", "#. . . . . . . . .#", "###################" });
    Ref<WanderMover> mover = new WanderMover(*maze);
    engine::AttributeSet attributes;
    attributes.setString("delayPerCell", "0.5");
    attributes.setString("rate", "0.5");
    mover->readParams(attributes);
    // The middle of a row of nine cells, so the first step has room on either side.
    mover->placeAt(Point(4, 0));
    // The first step begins a quarter of the way on.
    mover->update(frame(0.125f));
    ASSERT_NE(mover->getDirection(), None);

    // On its way the mover advances every frame, the first step included.
    float lastProgress = mover->getProgress();
    // These frames bring the step to a half and then to three quarters; the next one completes it.
    // Eighths of a second are exact in binary, so the sums carry no rounding error.
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(mover->update(frame(0.125f)), 0);
        EXPECT_GT(mover->getProgress(), lastProgress);
        EXPECT_EQ(mover->getCell(), Point(4, 0));
        lastProgress = mover->getProgress();
    }
    EXPECT_EQ(mover->update(frame(0.125f)), 1);
    EXPECT_NE(mover->getCell(), Point(4, 0));
    EXPECT_EQ(mover->getDirection(), None);

    // Half a second at the cell, then on.
    const engine::Vec2 waitedAt = mover->getPosition();
    // Four frames of 0.125 s use up the delay of 0.5 s exactly, and the fifth is the first to move
    // again.
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(mover->update(frame(0.125f)), 0);
        EXPECT_EQ(mover->getPosition(), waitedAt);
    }
    mover->update(frame(0.125f));
    EXPECT_NE(mover->getDirection(), None);
    EXPECT_NE(mover->getPosition(), waitedAt);
}

} // namespace
