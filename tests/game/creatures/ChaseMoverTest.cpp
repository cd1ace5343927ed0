/*
 * Puts chasing and fleeing movers into small mazes with a fake hero locator and checks which way
 * they turn. A mover first looks for the hero and the chain, then either follows what it sees or
 * draws a direction by weight. Choices that depend on chance are counted over 200 seeded trials,
 * so the counts repeat exactly, while sight and weights are read directly without a draw. The
 * fixture's locator is shared by the movers of a test, so each case sets the hero before its mover
 * looks.
 */
#include "game/creatures/ChaseMover.h"

#include <array>
#include <gtest/gtest.h>

#include "MazeMap.h"
#include "MoverTestSupport.h"
#include "engine/core/Random.h"
#include "engine/io/AttributeSet.h"
#include "support/FakeApp.h"

namespace {

using engine::Point;
using engine::Ref;
using game::Direction;
using game::FleeMover;
using game::HeroSighting;
using game::MedChaseMover;
using game::SimpleChaseMover;
using test::frame;
using enum game::Direction;

// Cells stand at the odd columns and the characters between them are the edges, so these 17
// characters make one open row of eight cells, x from 0 to 7.
const std::vector<std::string> kRow = { "#################", "#. . . . . . . .#", "#################" };

// A chance of 1 or 0 takes the luck out of that decision, which lets a test demand one result from
// all its trials. The rate is always half a second per cell.
engine::AttributeSet chaseKeys(float heroChance, float chainChance, float turnChance, int32_t sight = 100)
{
    engine::AttributeSet attributes;
    attributes.setFloat("chaseHeroChance", heroChance);
    attributes.setFloat("chaseChainChance", chainChance);
    attributes.setFloat("wanderTurnChance", turnChance);
    attributes.setInt("sightDist", sight);
    attributes.setFloat("rate", 0.5f);
    return attributes;
}

class ChaseMoverTest : public ::testing::Test {
protected:
    // How often, over seeded trials, the mover arriving at the cell with the heading steps the given way.
    template <typename MoverType>
    int32_t countSteps(const engine::AttributeSet& keys, const Point& cell, Direction heading, Direction way)
    {
        int32_t count = 0;
        for (uint32_t seed = 1; seed <= kTrials; ++seed) {
            // Seeding before the mover is made gives each trial its own repeatable draws, and a
            // new mover carries no straight run or sighting over from the trial before.
            engine::seedRandom(seed);
            Ref<MoverType> mover = new MoverType(*maze, &heroes);
            mover->readParams(keys);
            test::arriveAt(*mover, cell, heading);
            count += mover->getDirection() == way ? 1 : 0;
        }
        return count;
    }

    static constexpr uint32_t kTrials = 200;
    Ref<game::Maze> maze = test::mazeFromMap(kRow);
    test::FakeHeroLocator heroes;
};

TEST_F(ChaseMoverTest, ReadsItsKeysWithDefaults)
{
    Ref<SimpleChaseMover> mover = new SimpleChaseMover(*maze, &heroes);
    EXPECT_EQ(mover->getSightDist(), 100);
    EXPECT_FLOAT_EQ(mover->getChaseHeroChance(), 0.95f);
    EXPECT_FLOAT_EQ(mover->getChaseChainChance(), 0.5f);
    EXPECT_FLOAT_EQ(mover->getWanderTurnChance(), 0.5f);
    EXPECT_EQ(mover->getStraightRunLimit(), 2);
    // These values differ from the defaults checked above, so a key that was not read would show.
    // They are also exact in binary.
    mover->readParams(chaseKeys(0.25f, 0.75f, 0.125f, 6));
    EXPECT_EQ(mover->getSightDist(), 6);
    EXPECT_FLOAT_EQ(mover->getChaseHeroChance(), 0.25f);
    EXPECT_FLOAT_EQ(mover->getChaseChainChance(), 0.75f);
    EXPECT_FLOAT_EQ(mover->getWanderTurnChance(), 0.125f);
    EXPECT_FLOAT_EQ(mover->getSecondsPerCell(), 0.5f);
}

TEST_F(ChaseMoverTest, HeroAheadIsChased)
{
    heroes.hero = HeroSighting { Point(1, 0), true };
    EXPECT_EQ(countSteps<SimpleChaseMover>(chaseKeys(1.0f, 0.0f, 1.0f), Point(5, 0), West, West),
        int32_t { kTrials });
}

TEST_F(ChaseMoverTest, HeroBehindIsNotChasedBack)
{
    // The hero is three cells to the east while the mover heads west. Turning back by weight
    // happens about once in a hundred draws, so some 2 of the 200 trials are expected and the
    // limit of 10 leaves room.
    heroes.hero = HeroSighting { Point(7, 0), true };
    // Only the wander weights (2 against 200) may turn it back.
    EXPECT_LT(countSteps<SimpleChaseMover>(chaseKeys(1.0f, 0.0f, 1.0f), Point(4, 0), West, East), 10);
    // Standing, it turns toward the hero at once.
    EXPECT_EQ(countSteps<SimpleChaseMover>(chaseKeys(1.0f, 0.0f, 1.0f), Point(4, 0), None, East),
        int32_t { kTrials });
}

TEST_F(ChaseMoverTest, SightDistanceTable)
{
    // With a sight distance of 5 the two limits differ by one cell: the hero must be nearer than
    // 5, while a chain member at exactly 5 is still seen.
    struct Case {
        int32_t distance;
        bool heroSeen;
        bool chainSeen;
    } cases[] = {
        { 4, true, true },
        { 5, false, true },
        { 6, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        // The mover stands at x 1, so the longest distance, 6, lands on the row's last cell, x 7.
        const Point target(1 + c.distance, 0);
        heroes.hero = HeroSighting { target, true };
        // The chain is given in pixels, the hero in cells.
        heroes.chain = { maze->cellToPixel(target) };
        Ref<SimpleChaseMover> mover = new SimpleChaseMover(*maze, &heroes);
        mover->readParams(chaseKeys(1.0f, 1.0f, 1.0f, 5));
        mover->placeAt(Point(1, 0));
        mover->lookForHero();
        mover->lookForChain();
        EXPECT_EQ(mover->isHeroSeen(), c.heroSeen);
        EXPECT_EQ(mover->getHeroDirection(), c.heroSeen ? East : None);
        // The distance is reported even when the hero is too far away to be seen.
        EXPECT_EQ(mover->getHeroDistance(), c.distance);
        EXPECT_EQ(mover->isChainSeen(), c.chainSeen);
        EXPECT_EQ(mover->getChainDirection(), c.chainSeen ? East : None);
    }
}

TEST_F(ChaseMoverTest, WallsAndInvisibleHeroesHideTheHero)
{
    // The bar closes the edge between x 1 and x 2, so it lies between the mover at 0 and the hero
    // at 3.
    Ref<game::Maze> walled = test::mazeFromMap({ "#########", "#. .|. .#", "#########" });
    struct Case {
        const char* name;
        game::Maze* maze;
        bool interactive;
        bool seen;
    } cases[] = {
        { "clear row", maze.get(), true, true },
        { "wall between", walled.get(), true, false },
        { "hero not interactive", maze.get(), false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        heroes.hero = HeroSighting { Point(3, 0), c.interactive };
        Ref<SimpleChaseMover> mover = new SimpleChaseMover(*c.maze, &heroes);
        mover->placeAt(Point(0, 0));
        mover->lookForHero();
        EXPECT_EQ(mover->isHeroSeen(), c.seen);
    }
}

TEST_F(ChaseMoverTest, MissingHeroIsUnseen)
{
    // A locator that knows no hero and no locator at all must act alike.
    for (const game::HeroLocator* locator :
        { static_cast<const game::HeroLocator*>(&heroes), static_cast<const game::HeroLocator*>(nullptr) }) {
        heroes.hero.reset();
        heroes.chain.clear();
        Ref<MedChaseMover> mover = new MedChaseMover(*maze, locator);
        mover->setSecondsPerCell(0.5f);
        test::arriveAt(*mover, Point(3, 0), East);
        EXPECT_FALSE(mover->isHeroSeen());
        EXPECT_FALSE(mover->isChainSeen());
        // An unseen hero has to count as far away, or the mover would lean toward a smell that is
        // not there.
        EXPECT_GT(mover->getHeroDistance(), MedChaseMover::kSmellDistance);
        EXPECT_NE(mover->getDirection(), None);
    }
}

TEST_F(ChaseMoverTest, ChainMemberInSightIsChased)
{
    // The hero is not interactive and so does not draw the mover west. The first chain member lies
    // off the row, which means the search has to go on to the second, three cells east.
    heroes.hero = HeroSighting { Point(1, 0), false };
    heroes.chain = { maze->cellToPixel(Point(7, 3)), maze->cellToPixel(Point(7, 0)) };
    EXPECT_EQ(countSteps<SimpleChaseMover>(chaseKeys(1.0f, 1.0f, 1.0f), Point(4, 0), None, East),
        int32_t { kTrials });
}

TEST_F(ChaseMoverTest, MedChaseWeightTable)
{
    Ref<game::Maze> open = test::openMaze(12, 12);
    struct Case {
        const char* name;
        Point hero;
        Direction heading;
        // In the order north, east, south, west.
        std::array<int32_t, 4> weights;
    } cases[] = {
        { "near, standing: leans south and west", { 1, 4 }, None, { 100, 100, 400, 400 } },
        { "near, heading north: straight on is low, back is 2", { 1, 4 }, North, { 40, 100, 2, 400 } },
        { "far, heading east: straight on is high", { 11, 11 }, East, { 100, 170, 100, 2 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        heroes.hero = HeroSighting { c.hero, true };
        Ref<MedChaseMover> mover = new MedChaseMover(*open, &heroes);
        mover->placeAt(Point(3, 3));
        mover->setDirection(c.heading);
        mover->lookForHero();
        // The weights are computed without drawing a direction, so no seed is needed. From (3, 3)
        // the hero at (1, 4) lies south and west, and both get 400, but when heading north the way
        // back south drops to 2 even though it leads toward the hero.
        mover->computeWeights();
        const std::array<int32_t, 4> weights = { mover->getWeight(North), mover->getWeight(East),
            mover->getWeight(South), mover->getWeight(West) };
        EXPECT_EQ(weights, c.weights);
    }
}

TEST_F(ChaseMoverTest, MedChaseNearTheHeroNeverKeepsStraightByChance)
{
    // Hero three cells south-west, out of sight: the smell decides, never the keep-straight chance.
    Ref<game::Maze> open = test::openMaze(7, 7);
    heroes.hero = HeroSighting { Point(1, 4), true };
    // By weight about 15 of the 200 trials go on north, against all 200 if the keep-straight
    // chance were used, so a limit of 40 tells the two apart.
    int32_t straightOn = 0;
    for (uint32_t seed = 1; seed <= kTrials; ++seed) {
        engine::seedRandom(seed);
        Ref<MedChaseMover> mover = new MedChaseMover(*open, &heroes);
        mover->readParams(chaseKeys(1.0f, 0.0f, 0.0f));
        test::arriveAt(*mover, Point(3, 3), North);
        straightOn += mover->getDirection() == North ? 1 : 0;
    }
    // 40 of 542 by the weights; keeping straight (turn chance 0) would make it every time.
    EXPECT_LT(straightOn, 40);
}

TEST_F(ChaseMoverTest, MedChaseStuckLogsAndStands)
{
    test::FakeApp app;
    Ref<game::Maze> boxed = test::openMaze(3, 3);
    // With the edges shut, the middle cell has no way out.
    test::closeAllEdges(*boxed);
    Ref<MedChaseMover> mover = new MedChaseMover(*boxed, &heroes);
    test::arriveAt(*mover, Point(1, 1), East);
    EXPECT_EQ(mover->getDirection(), None);
    EXPECT_TRUE(app.logContains("unable to move! (1,1)"));
}

TEST_F(ChaseMoverTest, FleeRunsFromTheHero)
{
    Ref<game::Maze> open = test::openMaze(7, 7);
    heroes.hero = HeroSighting { Point(5, 3), true };
    // East is both toward the hero and straight back. Its weight gives about 7 of the 200 trials,
    // well under the limit of 20.
    int32_t toward = 0;
    for (uint32_t seed = 1; seed <= kTrials; ++seed) {
        engine::seedRandom(seed);
        Ref<FleeMover> mover = new FleeMover(*open, &heroes);
        test::arriveAt(*mover, Point(3, 3), West);
        ASSERT_NE(mover->getDirection(), None);
        toward += mover->getDirection() == East ? 1 : 0;
    }
    // 10 of 280.
    EXPECT_LT(toward, 20);
}

TEST_F(ChaseMoverTest, FleeWithEveryWayOntoWarpHolesStandsAndTriesAgain)
{
    // The four neighbours of the middle cell are warp holes and no wall stands between, so it is
    // the holes that the mover refuses, not closed edges.
    Ref<game::Maze> warps
        = test::mazeFromMap({ "#######", "#. W .#", "#     #", "#W . W#", "#     #", "#. W .#", "#######" });
    heroes.hero = HeroSighting { Point(1, 0), true };
    Ref<FleeMover> mover = new FleeMover(*warps, &heroes);
    mover->setSecondsPerCell(0.5f);
    test::arriveAt(*mover, Point(1, 1), South);
    EXPECT_EQ(mover->getDirection(), None);
    // The update returns the number of cells entered. Having no direction must not break it: the
    // mover tries again, finds nothing and stays.
    EXPECT_EQ(mover->update(frame(0.1f)), 0);
    EXPECT_EQ(mover->getDirection(), None);
    EXPECT_EQ(mover->getCell(), Point(1, 1));
}

TEST_F(ChaseMoverTest, ChasingStepsAreNeverDelayed)
{
    heroes.hero = HeroSighting { Point(0, 0), true };
    Ref<SimpleChaseMover> mover = new SimpleChaseMover(*maze, &heroes);
    engine::AttributeSet keys = chaseKeys(1.0f, 0.0f, 1.0f);
    // A delay as long as a whole step, so a single delayed step would show in the loop below.
    keys.setFloat("delayPerCell", 0.5f);
    mover->readParams(keys);
    test::arriveAt(*mover, Point(6, 0), West);
    // Each half second update must finish exactly one cell, from x 5 down to x 1. The loop ends
    // one cell short of the hero, where west is still the way to go.
    for (int32_t cell = 5; cell >= 1; --cell) {
        EXPECT_EQ(mover->update(frame(0.5f)), 1);
        EXPECT_EQ(mover->getCell(), Point(cell, 0));
        EXPECT_EQ(mover->getDirection(), West);
    }
}

} // namespace
