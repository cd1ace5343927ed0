// The guard on small mazes of a played room with the shipped base theme: reading the patrol text,
// walking loops and there-and-back paths, hostile texts, the state matrix without a flee state, respawns.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "HandMadeLevel.h"
#include "MonsterRoom.h"
#include "StateMatrix.h"
#include "engine/core/Random.h"
#include "game/creatures/GuardZoog.h"
#include "game/creatures/MonsterClasses.h"
#include "game/creatures/ZoogStates.h"
#include "game/world/MonsterSpawner.h"
#include "game/world/ObjectFactory.h"

namespace {

using engine::Point;
using engine::Ref;
using game::Direction;
using game::GuardPatrolState;
using game::GuardZoog;
using game::PatrolStep;
using game::ZoogState;

// Loops that count time by hand add this once for each frameOnce, which keeps their seconds in
// step with the room's.
constexpr float kFrame = test::MonsterRoom::kFrame;

// A 5 by 4 room with a wall after the fourth column of the top row; L is where loops start, R where the
// there-and-back paths start, B one cell west of the wall.
const std::vector<std::string> kRoom = {
    "+-+-+-+-+-+",
    "|R   B  | |",
    "+ + + + + +",
    "|         |",
    "+ + + + + +",
    "|L        |",
    "+ + + + + +",
    "|         |",
    "+-+-+-+-+-+",
};

// The number of a step means cells for a slide and seconds for a pause.
PatrolStep slide(Direction direction, float cells)
{
    return PatrolStep { PatrolStep::Slide, direction, cells };
}

// A pause has no direction, so it carries None, as the parser's result must for the two to compare
// equal.
PatrolStep pause(float seconds)
{
    return PatrolStep { PatrolStep::Pause, Direction::None, seconds };
}

// Holds one guard at a time: make replaces the type and the guard, and the helpers below read
// whichever guard was made last. They need make to have succeeded.
class GuardTest : public test::MonsterRoom {
protected:
    GuardTest()
        : MonsterRoom(kRoom, 3)
    {
    }

    // A guard on its spawner, out of the spawn state and patrolling.
    GuardZoog* make(const Point& at, const std::string& path, const char* rate = "0.3")
    {
        // The type is built by hand with a single move set that gives the pace. The path does not
        // belong to the type; it goes in with the spawner.
        type = new game::MonsterType;
        type->setName("testGuard");
        type->setAiClass("GuardZoog");
        engine::AttributeSet move;
        move.setString("type", "Slide");
        move.setString("rate", rate);
        type->addMoveParams(new game::MonsterParamSet(move));
        guard = dynamic_cast<GuardZoog*>(spawnKind(type.get(), at, path));
        // A fatal assertion cannot be used in a function that returns a value, so a failure here
        // is recorded and the code runs on.
        EXPECT_NE(guard, nullptr);
        // Waiting ends on reaching the move state, so tests start counting with the first step
        // just begun.
        EXPECT_GE(runUntil([&] { return in(data().moveState.get()); }, 2.0f), 0.0f);
        return guard.get();
    }

    // The cells the guard stands still on (between steps), in order, over the time.
    std::vector<Point> stops(float seconds)
    {
        // A stop is noticed when the step index or the walking direction changes between two
        // frames, and the cell noted is where the finished step ended. Both must be watched: a
        // path of one slide keeps index 0 and shows its turns only in the direction.
        std::vector<Point> cells;
        int32_t lastIndex = patrol().getStepIndex();
        bool lastBack = patrol().isBackwards();
        for (float t = 0.0f; t < seconds; t += kFrame) {
            frameOnce();
            if (patrol().getStepIndex() != lastIndex || patrol().isBackwards() != lastBack)
                cells.push_back(guard->getCell());
            lastIndex = patrol().getStepIndex();
            lastBack = patrol().isBackwards();
        }
        return cells;
    }

    // A state that does not exist counts as not entered.
    bool in(ZoogState* state) const { return state && guard->currentState() == state; }
    game::ZoogData& data() const { return guard->data(); }
    // The cast is unchecked and relies on the guard's move state being a patrol.
    GuardPatrolState& patrol() const { return *static_cast<GuardPatrolState*>(data().moveState.get()); }

    Ref<game::MonsterType> type;
    Ref<GuardZoog> guard;
};

struct ParseCase {
    const char* text;
    std::vector<PatrolStep> steps;
};

TEST(GuardPatrolPath, ReadsSlidesAndPausesAndCutsHostileNumbers)
{
    // Commas and spaces both separate steps, and unknown letters or bare numbers are dropped.
    // Slide letters are read in either case, but a pause needs a capital P, so p2 gives no step.
    // The limit of 11 applies to slides, so N1e30 becomes 11, while P1e30 keeps its full length.
    const ParseCase cases[] = {
        { "N3, E2, P1.5, S3, W2",
            { slide(Direction::North, 3), slide(Direction::East, 2), pause(1.5f), slide(Direction::South, 3),
                slide(Direction::West, 2) } },
        { "n3 e1,s2,,  w4", { slide(Direction::North, 3), slide(Direction::East, 1), slide(Direction::South, 2),
                                 slide(Direction::West, 4) } },
        { "p2, X5, 7, E1", { slide(Direction::East, 1) } },
        { "", {} },
        { " ,, , ", {} },
        // A letter without a number reads 0.
        { "N, P", { slide(Direction::North, 0), pause(0.0f) } },
        { "Nabc, P.5x", { slide(Direction::North, 0), pause(0.5f) } },
        // Slides are whole cells within the maze; negative and non-finite numbers read 0.
        { "E2.9, W0.4", { slide(Direction::East, 2), slide(Direction::West, 0) } },
        { "N1e30, S99", { slide(Direction::North, 11), slide(Direction::South, 11) } },
        { "E-3, P-1", { slide(Direction::East, 0), pause(0.0f) } },
        { "Ninf, Pnan, Pinf, P-inf", { slide(Direction::North, 0), pause(0.0f), pause(0.0f), pause(0.0f) } },
        { "P1e30", { pause(1e30f) } },
    };
    for (const ParseCase& test : cases) {
        SCOPED_TRACE(test.text);
        EXPECT_EQ(GuardPatrolState::parsePath(test.text, 11), test.steps);
    }
}

TEST_F(GuardTest, ALoopBackToTheSpawnCellIsWalkedForwardForEver)
{
    const Point start = play().cellOf('L');
    make(start, "N2, E2, S2, W2");
    // Three laps of eight cells at 0.3 s take 7.2 s, and the extra 0.2 s lets the twelfth stop be
    // seen.
    const std::vector<Point> cells = stops(3 * 8 * 0.3f + 0.2f);
    // L is at column 0, row 2, so the lap's corners are (0,0), (2,0), (2,2) and the start again.
    const std::vector<Point> lap { start + Point { 0, -2 }, start + Point { 2, -2 }, start + Point { 2, 0 }, start };
    ASSERT_GE(cells.size(), 12u);
    for (size_t i = 0; i < 12; ++i)
        EXPECT_EQ(cells[i], lap[i % 4]) << i;
    EXPECT_FALSE(patrol().isBackwards());
}

TEST_F(GuardTest, APathThatDoesNotReturnIsWalkedBackWithoutRepeatingTheTurnPause)
{
    const Point start = play().cellOf('R');
    // The slide of three cells takes 0.9 s, so the pause must not begin before about 0.85 s.
    make(start, "E3, P2");
    // Three cells east, the pause, then back west and forward again.
    EXPECT_GE(runUntil([&] { return patrol().isWaiting(); }, 2.0f), 0.85f);
    EXPECT_EQ(guard->getCell(), (start + Point { 3, 0 }));
    const float paused = runUntil([&] { return !patrol().isWaiting(); }, 3.0f);
    EXPECT_NEAR(paused, 2.0f, 0.1f);
    // The way back starts with the slide at index 0, reversed to three cells west. The pause at
    // index 1 was kept at the turn and is passed over.
    EXPECT_TRUE(patrol().isBackwards());
    EXPECT_EQ(patrol().getStepIndex(), 0);
    // The way back takes 0.9 s, and the extra 0.1 s carries the guard just into the next forward
    // walk.
    run(3 * 0.3f + 0.1f);
    EXPECT_EQ(guard->getCell(), start);
    EXPECT_FALSE(patrol().isBackwards()) << "at the start it walks forward again";
    EXPECT_FALSE(patrol().isWaiting()) << "the pause is not kept at the start either";
    run(3 * 0.3f);
    EXPECT_EQ(guard->getCell(), (start + Point { 3, 0 }));
}

TEST_F(GuardTest, ASlideStoppedByAWallGoesOnFromThereAndTheWayBackOvershootsTheSpawn)
{
    const Point start = play().cellOf('B');
    make(start, "E4");
    // B is at column 2 and the wall is after column 3. The guard gets to 3, then tries four cells
    // west and is stopped at 0 after three, then goes east to 3 again: 1 + 3 + 3 cells, about 2.1
    // s of the 4 s.
    const std::vector<Point> cells = stops(4.0f);
    ASSERT_GE(cells.size(), 3u);
    EXPECT_EQ(cells[0], (start + Point { 1, 0 })) << "the wall stops it after one cell";
    EXPECT_EQ(cells[1], (Point { 0, 0 })) << "four cells back west run into the border first";
    EXPECT_EQ(cells[2], (start + Point { 1, 0 }));
}

TEST_F(GuardTest, AnEmptyPathLeavesTheGuardStandingOnItsSpawnCell)
{
    // None of the three texts holds a readable step: the first is empty, x is no known letter, and
    // a small p is not read as a pause.
    for (const char* path : { "", "x1, ,", "p3" }) {
        SCOPED_TRACE(path);
        make(play().cellOf('L'), path);
        run(2.0f);
        EXPECT_EQ(guard->getCell(), play().cellOf('L'));
        EXPECT_TRUE(patrol().isWaiting());
        EXPECT_TRUE(patrol().getSteps().empty());
        play().clearObjects();
    }
}

TEST_F(GuardTest, EmptyStepsStartOnePerFrameAndNeverSpin)
{
    // These steps take no time, so a patrol that went on to the next step at once would loop
    // without end inside one frame.
    make(play().cellOf('L'), "N0, E0, P0, S0");
    const int32_t first = patrol().getStepIndex();
    EXPECT_EQ(first, 0);
    // The guard never leaves its spawn cell, so the path counts as a loop and the index wraps
    // forward: 3 after the third frame, 0 after the fourth, 1 after the ninth.
    for (int32_t frame = 1; frame <= 9; ++frame) {
        frameOnce();
        EXPECT_EQ(patrol().getStepIndex(), frame % 4) << frame;
    }
    EXPECT_EQ(guard->getCell(), play().cellOf('L'));
}

TEST_F(GuardTest, AHugeSlideEndsAtTheWall)
{
    make(play().cellOf('L'), "E1e30");
    ASSERT_EQ(patrol().getSteps().size(), 1u);
    // The length is cut to the size of the room, at most 5 here, before the guard sets off.
    EXPECT_LE(patrol().getSteps().front().value, 5.0f);
    // From column 0 to the last column, 4, is four cells, so the wall is reached after about 1.2
    // s.
    const float reached = runUntil([&] { return guard->getCell() == Point { 4, 2 }; }, 3.0f);
    EXPECT_NEAR(reached, 4 * 0.3f, 0.1f);
}

TEST_F(GuardTest, AOnePausePathOffTheSpawnCellKeepsItsIndexAndStands)
{
    make(play().cellOf('L'), "P0.2");
    // The qualified call uses the base class's setCell, even where the guard overrides it. Off its
    // spawn cell, the path no longer counts as a loop, and a single pause leaves no other step to
    // turn to.
    guard->GridObject::setCell(Point { 3, 3 });
    run(1.0f);
    EXPECT_EQ(patrol().getStepIndex(), 0);
    EXPECT_TRUE(patrol().isWaiting());
    // The remaining wait is far longer than the 0.2 s in the text, so the guard stands instead of
    // turning again each frame.
    EXPECT_GT(patrol().getTimer(), 100.0f);
    EXPECT_EQ(guard->getCell(), (Point { 3, 3 }));
}

// The steps the guard walks, as (index, backwards) each time the step changes: walking back past the first
// step turns forward onto the first slide, so a pause that opens the path is not kept twice at the start.
TEST_F(GuardTest, TurningForwardAtTheStartSkipsAnOpeningPause)
{
    using Walk = std::vector<std::pair<int32_t, bool>>;
    // In the first case the slide at index 1 is walked out and back, the pause at 0 is kept once,
    // and the walk goes forward from index 1. In the third the closing pause at 2 is passed over
    // at the far turn too, so 2 is followed by 1 backwards.
    const struct {
        const char* path;
        Walk walk;
    } cases[] = {
        { "P0.5, E3", { { 0, false }, { 1, false }, { 1, true }, { 0, true }, { 1, false }, { 1, true } } },
        { "E3, P0.5", { { 0, false }, { 1, false }, { 0, true }, { 0, false }, { 1, false } } },
        { "P0.5, E2, P0.5", { { 0, false }, { 1, false }, { 2, false }, { 1, true }, { 0, true }, { 1, false } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        make(play().cellOf('R'), c.path);
        // The starting step goes in first, so that walk.back() is valid on the first frame.
        Walk walk { { patrol().getStepIndex(), patrol().isBackwards() } };
        // Ends as soon as enough changes are seen; the 8 s limit lets a guard that is stuck fail
        // the comparison instead of hanging the test.
        for (float t = 0.0f; t < 8.0f && walk.size() < c.walk.size(); t += kFrame) {
            frameOnce();
            const std::pair<int32_t, bool> now { patrol().getStepIndex(), patrol().isBackwards() };
            if (now != walk.back())
                walk.push_back(now);
        }
        EXPECT_EQ(walk, c.walk);
        play().clearObjects();
    }
}

// The guard's pictures are no overlay: a zap or a bomb leaves them where the guard stands.
TEST_F(GuardTest, AZappedOrBombedGuardKeepsItsPictureInPlace)
{
    for (const bool bomb : { false, true }) {
        make(play().cellOf('L'), "E2");
        // The wrapper ends this test too if the helper stops on a fatal failure, which would
        // otherwise end only the helper.
        ASSERT_NO_FATAL_FAILURE(expectPictureStaysOnHit(*guard, *guard->getPicture(), bomb));
        play().clearObjects();
    }
}

TEST_F(GuardTest, ARespawnStartsThePatrolAgainAtTheSpawner)
{
    const Point start = play().cellOf('R');
    make(start, "E3, S2");
    ASSERT_GE(runUntil([&] { return patrol().getStepIndex() == 1; }, 3.0f), 0.0f);
    // Index 1 is the slide south. Another 0.35 s is more than one cell's 0.3 s, so the guard is
    // well away from its start when zapped.
    run(0.35f);
    ASSERT_NE(guard->getCell(), start);
    guard->zap();
    ASSERT_TRUE(in(data().zappedState.get()));
    guard->onZapper(false);
    ASSERT_GE(runUntil([&] { return in(data().spawnState.get()); }, 6.0f), 0.0f);
    // The patrol is already reset while the guard spawns, before it walks again.
    EXPECT_EQ(patrol().getStepIndex(), 0);
    EXPECT_FALSE(patrol().isBackwards());
    ASSERT_GE(runUntil([&] { return in(data().moveState.get()); }, 6.0f), 0.0f);
    // One slide of three cells takes 0.9 s, so this catches the first stop. A patrol resumed at
    // index 1 would have ended elsewhere.
    const std::vector<Point> cells = stops(3 * 0.3f + 0.1f);
    ASSERT_FALSE(cells.empty());
    EXPECT_EQ(cells.front(), (start + Point { 3, 0 })) << "the first step again, from the spawner";
}

// The order must match the states array in the test, which these values index.
enum class Start { Spawn, Move, Zapped, Bombed, Iced };
using test::Act;
using MatrixCase = test::MatrixCase<Start>;

TEST_F(GuardTest, ZapBlastAndFreezeFollowTheStateMatrixAndThereIsNoFleeing)
{
    const std::vector<MatrixCase> cases = test::matrixWith<Start>();
    for (const MatrixCase& test : cases) {
        SCOPED_TRACE(test::caseName(test));
        make(play().cellOf('L'), "N2, E2, S2, W2");
        game::ZoogData& d = data();
        EXPECT_EQ(d.fleeState, nullptr);
        // The table has no flee entry because this guard has no such state.
        ZoogState* const states[] = { d.spawnState.get(), d.moveState.get(), d.zappedState.get(),
            d.bombedState.get(), d.icedState.get() };
        // The guard made above is already walking, so Spawn has to be entered again through spawn
        // and Move needs nothing. The others are set directly, so that reaching the start does not
        // depend on the acts under test.
        if (test.start == Start::Spawn)
            guard->spawn(&play().events, spawner.get(), false);
        else if (test.start != Start::Move)
            d.states.setState(states[static_cast<int>(test.start)]);
        ASSERT_TRUE(in(states[static_cast<int>(test.start)]));
        test::actOn(*guard, test.act);
        EXPECT_TRUE(in(states[static_cast<int>(test.expected)]));
        EXPECT_EQ(guard->canCatchFollowers(), test.expected == Start::Move);
        play().clearObjects();
    }
}

TEST_F(GuardTest, AScaredGuardKeepsPatrollingAndCatchingFollowers)
{
    make(play().cellOf('L'), "N2, E2, S2, W2");
    startZapper();
    EXPECT_TRUE(in(data().moveState.get()));
    // A side of two cells takes 0.6 s, so 2.5 s has room for four stops; at least three are asked
    // for.
    const std::vector<Point> cells = stops(2.5f);
    EXPECT_GE(cells.size(), 3u);
    EXPECT_TRUE(in(data().moveState.get()));
    EXPECT_TRUE(guard->canCatchFollowers());
}

TEST_F(GuardTest, IceBreaksBackIntoThePatrolWhereItStoodEvenWhileTheZapperRuns)
{
    make(play().cellOf('R'), "E3, P2");
    // One cell is done after 0.3 s, so the freeze strikes partway along the first slide.
    run(0.4f);
    const game::SlideMover* mover = patrol().getMover();
    const int32_t index = patrol().getStepIndex();
    guard->freeze();
    guard->onZapper(true);
    ASSERT_TRUE(in(data().icedState.get()));
    // The ice must last more than 7 s, and the wait gives up at 12 s.
    EXPECT_GT(runUntil([&] { return !in(data().icedState.get()); }, 12.0f), 7.0f);
    EXPECT_TRUE(in(data().moveState.get()));
    // The same mover and the same index show that the patrol goes on where it was and is not built
    // anew.
    EXPECT_EQ(patrol().getMover(), mover);
    EXPECT_EQ(patrol().getStepIndex(), index);
}

TEST(GuardData, TheShippedTypeValidatesAndCreatesAGuardWithEveryNameItLooksUp)
{
    const test::ShippedKind shipped("GuardZoog");
    ASSERT_NE(shipped.type, nullptr);
    EXPECT_EQ(shipped.type->getMoveParamCount(), 1) << "the patrol is the spawner's";
    EXPECT_NE(dynamic_cast<GuardZoog*>(shipped.made.get()), nullptr);
    shipped.expectNames({ "guardZoogNorth", "guardZoogEast", "guardZoogSouth", "guardZoogWest", "guardZoogMarker",
                            "genericZoogScaredEyesFwd", "genericZoogScaredEyesBlink", "iceCube" },
        { "zoogSpawn", "zoogBombed" }, { "monsterSpawnFx", "genericZoogZappedFx" });
}

TEST(GuardLevel, TheWoodsLevelOfTheFirstGuardsCanBeWonAndItsGuardsWalkTheirPatrols)
{
    test::FakeApp app;
    // Asks for at least two guards; the function given here runs once per monster of the level,
    // after its time of play.
    test::playHandMadeLevel(app, "woods05", "GuardZoog", 2, [](game::GenericZoog& monster, const Point& spawnCell) {
        auto* guard = dynamic_cast<GuardZoog*>(&monster);
        // The level holds other kinds as well, which this check passes over.
        if (!guard)
            return;
        auto* patrol = dynamic_cast<GuardPatrolState*>(guard->data().moveState.get());
        ASSERT_NE(patrol, nullptr);
        EXPECT_GE(patrol->getSteps().size(), 2u) << guard->getPatrolText();
        EXPECT_NE(guard->getCell(), spawnCell) << "five seconds in, every guard is under way";
    });
}

} // namespace
