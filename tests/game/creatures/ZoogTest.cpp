// The generic monster, its states and the plain kinds in a small open played room (PlayRoom), with the
// shipped base theme so that the effects the states wait for exist and end as they do in play.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "StateMatrix.h"
#include "engine/core/Random.h"
#include "game/creatures/GenericZoog.h"
#include "game/creatures/HeroWimbit.h"
#include "game/creatures/MonsterClasses.h"
#include "game/creatures/SimpleZoog.h"
#include "game/creatures/ZoogStates.h"
#include "game/world/GameScreen.h"
#include "game/world/MonsterSpawner.h"
#include "game/world/ObjectFactory.h"
#include "support/FakeApp.h"
#include "support/PlayRoom.h"

namespace {

using engine::Ref;
using engine::Vec2;
using game::Direction;
using game::GenericZoog;
using game::MonsterParamSet;
using game::MonsterType;
using game::ZoogState;

// An open room of 7 by 4 cells; monsters come out at S, the hero stands at H when a test wants one.
constexpr engine::Point kS { 0, 0 };
constexpr engine::Point kH { 6, 3 };

// The room as the monsters see it, on a game screen, with the real image loader.
struct Room {
    // The body runs before the members are destroyed, so the objects leave the room while the room
    // and the app still exist.
    ~Room() { room->clearObjects(); }

    test::PlayRoom& play() { return *room; }
    game::GameScreen& screen() { return room->screen(); }
    engine::Point cellOf(char mark) const { return room->cellOf(mark); }

    // Declared before the room, so it is built first and destroyed last.
    test::FakeApp app;
    Ref<test::PlayRoom> room = new test::PlayRoom({
        "+-+-+-+-+-+-+-+",
        "|S . . . . . .|",
        "+ + + + + + + +",
        "|. . . . . . .|",
        "+ + + + + + + +",
        "|. . . . . . .|",
        "+ + + + + + + +",
        "|. . . . . . H|",
        "+-+-+-+-+-+-+-+",
    });
};

// Builds a set from name and value pairs. Numbers are given as text too, for instance a rate of
// "0.5".
engine::AttributeSet attributes(std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    engine::AttributeSet set;
    for (const auto& [name, value] : pairs)
        set.setString(name, value);
    return set;
}

Ref<MonsterType> makeType(const std::string& aiClass, const std::string& moveType = "Wander",
    engine::IntRange changeFreq = { 0, 0 })
{
    Ref<MonsterType> type = new MonsterType;
    type->setName("test" + aiClass);
    type->setAiClass(aiClass);
    type->setMoveChangeFreq(changeFreq);
    type->addMoveParams(new MonsterParamSet(attributes({ { "type", moveType.c_str() }, { "rate", "0.5" } })));
    type->setFleeParams(new MonsterParamSet(attributes({ { "rate", "0.6" } })));
    return type;
}

// Holds one monster at a time: make replaces type and zoog, and the run helpers drive whichever
// monster was made last.
class ZoogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The data tree is found from the running program, not from the working directory: a
        // program in x/bin reads x/data/tree. The link under /proc exists on Linux.
        const std::filesystem::path bin = std::filesystem::read_symlink("/proc/self/exe").parent_path();
        const std::filesystem::path tree = bin.parent_path() / "data" / "tree";
        ASSERT_TRUE(std::filesystem::exists(tree / "res/Themes/baseTheme.xml")) << "the data tree is built with the tests";
        // The base directory and the use of disk files have to be set before the theme is loaded
        // by its relative path.
        kit.app.setBaseDirectory(tree.string() + "/");
        kit.app.setUseDiskFiles(true);
        theme->load("res/Themes/baseTheme.xml");
        kit.play().setTheme(theme.get());
        spawner = new game::MonsterSpawner(&kit.play());
        kit.play().addObject(spawner.get());
        spawner->setCell(kit.cellOf('S'));
        // A fixed seed makes the random walks and timers repeat from run to run.
        engine::seedRandom(7);
    }

    // Follows a monster's way into play: the spawner learns the type, the factory creates the
    // object by class name, init gives it its type, and it joins the room before it spawns. The
    // last argument of spawn is false, so it does not start paused. The returned pointer is
    // borrowed; the fixture's zoog holds the reference.
    GenericZoog* make(const std::string& aiClass, const std::string& moveType = "Wander",
        engine::IntRange changeFreq = { 0, 0 })
    {
        type = makeType(aiClass, moveType, changeFreq);
        spawner->setMonsterType(type.get());
        Ref<game::GridObject> made = game::ObjectFactory::create(aiClass, &kit.play());
        zoog = dynamic_cast<GenericZoog*>(made.get());
        EXPECT_NE(zoog, nullptr) << aiClass;
        zoog->init(type.get(), &kit.play().events);
        kit.play().addObject(zoog.get());
        zoog->spawn(&kit.play().events, spawner.get(), false);
        return zoog.get();
    }

    void run(float seconds, float dt = 1.0f / 30.0f)
    {
        engine::FrameEvent frame;
        frame.elapsed = dt;
        // The small margin keeps rounding in the summed time from adding a frame, so one second at
        // 1/30 s gives 30 frames.
        for (float t = 0.0f; t < seconds - 1e-4f; t += dt)
            frameOnce(frame);
    }

    void frameOnce(engine::FrameEvent& frame)
    {
        // The monster is updated before the screen, and both get the same elapsed time.
        zoog->update(frame);
        kit.screen().update(frame);
    }

    // Seconds until the monster is in the state, or -1 when it is not within the limit.
    float runUntilIn(const Ref<ZoogState>& state, float limit, float dt = 1.0f / 30.0f)
    {
        engine::FrameEvent frame;
        frame.elapsed = dt;
        // The state is tested before each frame, so a monster already in it gives 0 and the result
        // is a whole number of frames. A state first entered in the very last frame is not looked
        // at again and gives -1.
        for (float t = 0.0f; t < limit; t += dt) {
            if (zoog->currentState() == state.get())
                return t;
            frameOnce(frame);
        }
        return -1.0f;
    }

    game::ZoogData& data() { return zoog->data(); }

    game::HeroWimbit* heroAt(const engine::Point& cell) { return kit.play().bringInHero(cell); }

    // Declared first, so it is destroyed last: the references below are released while the room is
    // still there.
    Room kit;
    Ref<game::Theme> theme = new game::Theme;
    Ref<game::MonsterSpawner> spawner;
    Ref<MonsterType> type;
    Ref<GenericZoog> zoog;
};

// The values index both the names in startName and the states array of the matrix test, so all
// three must keep the same order.
enum class Start { Spawn, Move, Flee, Zapped, Bombed, Iced };
using test::Act;
using MatrixCase = test::MatrixCase<Start>;

// Each row reads start, act, expected state. The flee rows are given here and joined to those that
// matrixWith supplies.
const std::vector<MatrixCase> kMatrix = test::matrixWith<Start>({
    { Start::Flee, Act::Zap, Start::Zapped },
    { Start::Flee, Act::Blast, Start::Bombed },
    { Start::Flee, Act::Freeze, Start::Iced },
});

const char* startName(Start start)
{
    static const char* const names[] = { "spawn", "move", "flee", "zapped", "bombed", "iced" };
    return names[static_cast<int>(start)];
}

// Brings each kind into each start state, applies one act and compares the state that follows. A
// new monster is made for every row, so no row inherits timers or state from the one before.
TEST_F(ZoogTest, ZapBlastAndFreezeFollowTheStateMatrixForEveryKind)
{
    for (const char* kind : { "GenericZoog", "SimpleZoog", "ArmorZoog", "CloakZoog", "FireZoog" }) {
        for (const MatrixCase& test : kMatrix) {
            SCOPED_TRACE(std::string(kind) + " " + startName(test.start) + " " + test::actName(test.act));
            make(kind);
            game::ZoogData& d = data();
            const Ref<ZoogState> states[] = { d.spawnState, d.moveState, d.fleeState, d.zappedState, d.bombedState,
                d.icedState };
            if (test.start != Start::Spawn) {
                ASSERT_GE(runUntilIn(d.moveState, 1.0f), 0.0f);
                // The zapped state is set directly because the armoured kind turns a zap away and
                // could not be brought there by zapping. The other starts are reached through the
                // monster's own calls.
                if (test.start == Start::Flee)
                    zoog->onZapper(true);
                else if (test.start == Start::Zapped)
                    d.states.setState(d.zappedState.get());
                else if (test.start == Start::Bombed)
                    zoog->blast();
                else if (test.start == Start::Iced)
                    zoog->freeze();
            }
            // Checked before the act, so a failed setup is not mistaken for a wrong transition.
            ASSERT_EQ(zoog->currentState(), states[static_cast<int>(test.start)].get());
            test::actOn(*zoog, test.act);
            // The armour turns every zap away; the state stays.
            const Start expected = std::string(kind) == "ArmorZoog" && test.act == Act::Zap ? test.start
                                                                                            : test.expected;
            EXPECT_EQ(zoog->currentState(), states[static_cast<int>(expected)].get()) << startName(expected);
            // Only a walking monster catches followers or does harm; one that is spawning,
            // fleeing, zapped, bombed or iced does neither.
            EXPECT_EQ(zoog->canCatchFollowers(), expected == Start::Move);
            EXPECT_EQ(zoog->isHarmful(), expected == Start::Move);
            // Empties the room for the next row. The fixture keeps its own reference to the
            // spawner, which make uses again.
            kit.play().clearObjects();
        }
    }
}

TEST_F(ZoogTest, SpawnWaitsUntilTheHeroStepsAway)
{
    // The hero stands one cell east of the spawn cell, near enough to hold the monster back.
    heroAt(engine::Point { 1, 0 });
    make("SimpleZoog");
    // Two seconds are about three times the 0.65 s an unhindered spawn takes, so still being in
    // the spawn state shows that it waits.
    run(2.0f);
    EXPECT_EQ(zoog->currentState(), data().spawnState.get());
    EXPECT_FALSE(zoog->isSpawned());
    EXPECT_FLOAT_EQ(data().root->getAlpha(), 0.0f);
    kit.play().hero()->setCell(kit.cellOf('H'));
    // The full 0.65 s are counted from the hero's leaving, so the time spent waiting is not
    // credited to the growing.
    const float took = runUntilIn(data().moveState, 2.0f);
    EXPECT_NEAR(took, 0.65f, 0.05f);
    EXPECT_TRUE(zoog->isSpawned());
    EXPECT_FLOAT_EQ(data().root->getAlpha(), 1.0f);
}

// The plain kinds' move state honours the pause of the level start and its banners; the generic monster's
// walks on through it.
TEST_F(ZoogTest, APlainMonsterThatStartsPausedStandsUntilResumedAndAGenericOneWalks)
{
    const struct {
        const char* kind;
        bool walksPaused;
    } cases[] = { { "SimpleZoog", false }, { "GenericZoog", true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        make(c.kind);
        // make has already spawned the monster unpaused; this second spawn starts it over in the
        // paused state.
        zoog->spawn(&kit.play().events, spawner.get(), true);
        // The pause does not hold up the spawn itself: both kinds still reach the move state in
        // time.
        ASSERT_GE(runUntilIn(data().moveState, 1.0f), 0.0f);
        run(2.0f);
        EXPECT_EQ(zoog->getCell() != kit.cellOf('S'), c.walksPaused);
        zoog->resumeMovement();
        run(2.0f);
        EXPECT_NE(zoog->getCell(), kit.cellOf('S'));
    }
}

TEST_F(ZoogTest, ZappedMonsterComesBackTwoSecondsAfterTheZapperEnds)
{
    heroAt(kit.cellOf('H'));
    make("SimpleZoog");
    ASSERT_NE(zoog->getSpawnFx(), nullptr) << "the spawn effect holds the monster back";
    // The first appearance has no delay. With the two seconds of a later return it could not fit
    // into this limit.
    ASSERT_GE(runUntilIn(data().moveState, 1.0f), 0.0f);
    zoog->onZapper(true);
    zoog->zap();
    ASSERT_EQ(kit.play().events.count("monsterZapped SimpleZoog"), 1) << "the play pays the hero's zap score";
    EXPECT_EQ(kit.play().events.named().back(), zoog.get());
    // Three times the two-second delay, to show that time alone does not bring the monster back.
    run(6.0f);
    EXPECT_EQ(zoog->currentState(), data().zappedState.get()) << "out while the zapper runs";
    zoog->onZapper(false);
    EXPECT_GE(runUntilIn(data().spawnState, 0.2f), 0.0f);
    const float back = runUntilIn(data().moveState, 5.0f);
    // Two seconds of delay before the monster appears and 0.65 s of growing.
    EXPECT_NEAR(back, 2.65f, 0.1f);
    EXPECT_EQ(zoog->getCell(), kit.cellOf('S'));
}

TEST_F(ZoogTest, BombedMonsterComesBackOnItsOwnAfterFourSeconds)
{
    make("GenericZoog");
    ASSERT_GE(runUntilIn(data().moveState, 1.0f), 0.0f);
    // Gives the monster time to walk off, so that finding it at S later means it was put back
    // there.
    run(1.0f);
    zoog->blast();
    ASSERT_EQ(kit.play().events.count("monsterBombed GenericZoog"), 1) << "the play pays 500";
    EXPECT_EQ(kit.play().events.named().back(), zoog.get());
    // Stare, blink twice and shrink: 3.2 s of eyes, then the 4 s delay and the 0.65 s grow.
    const float out = runUntilIn(data().spawnState, 5.0f);
    // The eyes take longer than the three-second timer that holds out kinds without eyes, so here
    // they decide.
    EXPECT_NEAR(out, 3.2f, 0.2f);
    const float back = runUntilIn(data().moveState, 6.0f);
    EXPECT_NEAR(back, 4.65f, 0.1f);
    EXPECT_EQ(zoog->getCell(), kit.cellOf('S'));
}

TEST_F(ZoogTest, WithoutItsEffectsAMonsterStillThawsAndComesBack)
{
    // The theme is taken away before make, so the monster is created without its pictures and
    // effects.
    kit.play().setTheme(nullptr);
    make("SimpleZoog");
    EXPECT_EQ(zoog->getSpawnFx(), nullptr);
    EXPECT_EQ(data().trail, nullptr);
    EXPECT_EQ(data().northEyes->getBitmap(), nullptr);
    ASSERT_GE(runUntilIn(data().moveState, 1.0f), 0.0f);
    zoog->freeze();
    // The ice holds between 7.75 and 8.25 s, and without a break effect the monster walks as soon
    // as it ends.
    EXPECT_NEAR(runUntilIn(data().moveState, 10.0f), 8.0f, 0.3f) << "no break effect to wait for";
    zoog->blast();
    // The eye sequence keeps its 3.2 s even though the eyes have no picture.
    EXPECT_NEAR(runUntilIn(data().spawnState, 5.0f), 3.2f, 0.2f);
    EXPECT_NEAR(runUntilIn(data().moveState, 5.0f), 0.65f, 0.1f) << "no spawn effect, no appear delay";
}

TEST_F(ZoogTest, FreezingAgainExtendsTheIceInEachPhase)
{
    using Phase = game::ZoogIcedState::Phase;
    make("SimpleZoog");
    ASSERT_GE(runUntilIn(data().moveState, 1.0f), 0.0f);
    zoog->freeze();
    auto* iced = static_cast<game::ZoogIcedState*>(data().icedState.get());
    EXPECT_EQ(iced->getPhase(), Phase::Frozen);
    zoog->freeze();
    EXPECT_EQ(iced->getPhase(), Phase::Holding) << "a fresh freeze draws the timer at once";
    // The timer was drawn between 7.75 and 8.25 s, so 0.75 to 1.25 s are left after seven.
    run(7.0f);
    EXPECT_LT(iced->getTimer(), 1.5f);
    zoog->freeze();
    // The timer is drawn anew, not added to: at least 0.75 s left over plus 7.75 s would come to
    // 8.5 s and break the upper bound.
    EXPECT_GE(iced->getTimer(), 7.75f);
    EXPECT_LE(iced->getTimer(), 8.25f);
    // Just longer than the longest draw of 8.25 s, so the holding is over while the break effect
    // still plays.
    run(8.3f);
    ASSERT_EQ(iced->getPhase(), Phase::Breaking) << "the ice is breaking";
    // A freeze during the breaking does not cut the effect short. It is remembered and takes hold
    // once the effect has ended.
    zoog->freeze();
    run(2.0f);
    EXPECT_EQ(zoog->currentState(), data().icedState.get()) << "frozen again after the break effect";
    EXPECT_EQ(iced->getPhase(), Phase::Holding);
}

TEST_F(ZoogTest, IceBreaksIntoFleeingWhileTheZapperRuns)
{
    make("SimpleZoog");
    ASSERT_GE(runUntilIn(data().moveState, 1.0f), 0.0f);
    zoog->freeze();
    // The zapper starts when the monster is already iced, so the ice has to lead into fleeing
    // instead of walking when it breaks.
    zoog->onZapper(true);
    EXPECT_GE(runUntilIn(data().fleeState, 10.0f), 7.75f);
}

TEST_F(ZoogTest, FireThawsInHalfASecondPlusTheBreakEffect)
{
    make("FireZoog");
    ASSERT_GE(runUntilIn(data().moveState, 1.0f), 0.0f);
    zoog->freeze();
    const float thawed = runUntilIn(data().moveState, 5.0f);
    // Strictly more than the half second of ice, since the break effect comes on top. Other kinds
    // stay frozen for about eight seconds.
    EXPECT_GT(thawed, 0.5f);
    EXPECT_LT(thawed, 1.6f);
}

TEST_F(ZoogTest, ArmourLaughsAtMostEveryTwoSeconds)
{
    auto* armour = dynamic_cast<game::ArmorZoog*>(make("ArmorZoog"));
    ASSERT_NE(armour, nullptr);
    ASSERT_GE(runUntilIn(data().moveState, 1.0f), 0.0f);
    armour->zap();
    // The timer counts the seconds since the last laugh, so 0 right after a zap means that this
    // zap made it laugh.
    EXPECT_FLOAT_EQ(armour->getLaughTimer(), 0.0f) << "the first touch always laughs";
    run(1.0f);
    armour->zap();
    EXPECT_GT(armour->getLaughTimer(), 0.9f) << "no laugh within two seconds";
    // With the second before it this makes 2.1 s since the first laugh, just past the limit. The
    // silent zap in between did not restart the count.
    run(1.1f);
    armour->zap();
    EXPECT_FLOAT_EQ(armour->getLaughTimer(), 0.0f);
    EXPECT_EQ(zoog->currentState(), data().moveState.get());
}

TEST_F(ZoogTest, LimitSwapWalksOnWithoutAJump)
{
    // A change after every cell, and with 0.5 s per cell at 0.1 s per frame that is a new mover
    // about every five frames.
    make("GenericZoog", "Wander", { 1, 1 });
    ASSERT_GE(runUntilIn(data().moveState, 1.0f), 0.0f);
    const float dt = 0.1f;
    // The way walked in one frame: a cell of 47 units in 0.5 s gives 9.4 units in 0.1 s.
    const float perFrame = 47.0f * dt / 0.5f;
    Vec2 last = zoog->getPosition();
    float walked = 0.0f;
    engine::FrameEvent frame;
    frame.elapsed = dt;
    for (int i = 0; i < 60; ++i) {
        frameOnce(frame);
        const Vec2 now = zoog->getPosition();
        // Adding both axes measures the path around a corner within a frame, where the straight
        // distance would come out too short.
        const float step = std::abs(now.x - last.x) + std::abs(now.y - last.y);
        EXPECT_LE(step, perFrame + 0.01f) << "frame " << i;
        walked += step;
        last = now;
    }
    // Sixty full frames would give 564 units and 376 are asked for, because a frame in which the
    // monster turns back shows less than it walked.
    EXPECT_GT(walked, perFrame * 40.0f) << "the monster keeps walking through the swaps";
}

// With a new mover after every cell, the eyes after each frame look the way the next frame walks, whenever
// that frame walks one way the whole frame long.
TEST_F(ZoogTest, AfterAMoverSwapTheEyesLookTheNewWay)
{
    make("GenericZoog", "Wander", { 1, 1 });
    ASSERT_GE(runUntilIn(data().moveState, 1.0f), 0.0f);
    const float dt = 0.1f;
    const float perFrame = 47.0f * dt / 0.5f;
    engine::FrameEvent frame;
    frame.elapsed = dt;
    int32_t checked = 0;
    int32_t turns = 0;
    int32_t lastWay = -1;
    for (int i = 0; i < 120; ++i) {
        // North has a picture of its own and is missing from the selector, which starts with east
        // at 0. Adding one gives the directionIndex: east 1, south 2, west 3.
        const int32_t eyes = data().northEyes->isVisible() ? directionIndex(Direction::North)
                                                           : data().eyeSelector->getSelectedIndex() + 1;
        const Vec2 before = zoog->getPosition();
        frameOnce(frame);
        const Vec2 step { zoog->getPosition().x - before.x, zoog->getPosition().y - before.y };
        int32_t way = -1;
        // Only a frame that covers the full 9.4 units along one axis has a clear way. One with a
        // turn in it leaves way at -1 and is skipped. Y grows downwards, so a positive step is
        // south.
        if (step.y == 0.0f && std::abs(std::abs(step.x) - perFrame) < 0.01f)
            way = directionIndex(step.x > 0.0f ? Direction::East : Direction::West);
        else if (step.x == 0.0f && std::abs(std::abs(step.y) - perFrame) < 0.01f)
            way = directionIndex(step.y > 0.0f ? Direction::South : Direction::North);
        if (way < 0)
            continue;
        EXPECT_EQ(eyes, way) << "frame " << i;
        ++checked;
        // Compares with the last frame that had a clear way, so a turn hidden in a skipped frame
        // is still counted. The first clear frame has nothing to compare with.
        turns += lastWay >= 0 && way != lastWay;
        lastWay = way;
    }
    EXPECT_GT(checked, 60);
    EXPECT_GT(turns, 5) << "the walk turned often enough to show a stale look";
}

// Kinds without eyes have no eye sequence to wait for: a bombed one is out for its three-second timer, a
// zapped one for its two seconds once the zapper is off.
TEST_F(ZoogTest, WithoutEyesTheTimersAloneHoldTheMonsterOut)
{
    // The generic monster has eyes and stands for contrast: its eye sequence keeps it out longer
    // than the timer of three seconds.
    const struct {
        const char* kind;
        Act act;
        float out;
    } cases[] = {
        { "ArmorZoog", Act::Blast, 3.0f },
        { "CloakZoog", Act::Blast, 3.0f },
        { "CloakZoog", Act::Zap, 2.0f },
        { "GenericZoog", Act::Blast, 3.3f },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        make(c.kind);
        ASSERT_GE(runUntilIn(data().moveState, 1.0f), 0.0f);
        if (c.act == Act::Blast) {
            zoog->blast();
        } else {
            // Only a zapped monster waits for the zapper to end; the blasted ones above come back
            // without this call.
            zoog->zap();
            zoog->onZapper(false);
        }
        EXPECT_NEAR(runUntilIn(data().spawnState, 5.0f), c.out, 0.15f);
        kit.play().clearObjects();
    }
}

TEST_F(ZoogTest, ASetThatNamesNoMoverLeavesTheMonsterStanding)
{
    for (const char* kind : { "GenericZoog", "SimpleZoog" }) {
        SCOPED_TRACE(kind);
        // Empties the log, so the message from one kind cannot satisfy the check for the next.
        kit.app.takeLog();
        // Movement names are matched with their case: "Wander" names a mover and "wander" does
        // not.
        make(kind, "wander");
        EXPECT_EQ(zoog->createMover(*type->getMoveParams(0)), nullptr);
        // The monster still spawns and enters the move state; it merely has no mover to carry it.
        ASSERT_GE(runUntilIn(data().moveState, 1.0f), 0.0f);
        EXPECT_TRUE(kit.app.logContains("Undefined movement type in monster definition encountered"));
        run(1.0f);
        EXPECT_EQ(zoog->getCell(), kit.cellOf('S'));
        kit.play().clearObjects();
    }
}

TEST_F(ZoogTest, FleesFromTheZapperAndWalksAgainWhenItEnds)
{
    heroAt(engine::Point { 3, 2 });
    make("SimpleZoog");
    ASSERT_GE(runUntilIn(data().moveState, 1.0f), 0.0f);
    zoog->setFleeing(true);
    EXPECT_EQ(zoog->currentState(), data().fleeState.get());
    EXPECT_TRUE(data().scaredSelector->isVisible());
    EXPECT_FALSE(data().eyeSelector->isVisible());
    auto* flee = static_cast<game::ZoogFleeState*>(data().fleeState.get());
    ASSERT_NE(flee->getMover(), nullptr);
    // The rate of the flee set, not the 0.5 of the movement set.
    EXPECT_FLOAT_EQ(flee->getMover()->getSecondsPerCell(), 0.6f);
    zoog->setFleeing(false);
    EXPECT_EQ(zoog->currentState(), data().moveState.get());
    EXPECT_FALSE(data().scaredSelector->isVisible());
    EXPECT_TRUE(data().eyeSelector->isVisible());
}

// What the selectors show for one heading; -1 means that no picture is selected. The horns index
// is compared only when northHorns is false.
struct FacingCase {
    Direction direction;
    int32_t eyes;
    bool northEyes;
    int32_t horns;
    bool northHorns;
};

TEST_F(ZoogTest, EyesAndHornsLookWhereTheMonsterGoes)
{
    const FacingCase cases[] = {
        { game::Direction::North, -1, true, 2, true },
        { game::Direction::East, 0, false, 0, false },
        { game::Direction::South, 1, false, 1, false },
        { game::Direction::West, 2, false, 2, false },
        { game::Direction::None, 3, false, 1, false },
    };
    auto* fire = dynamic_cast<game::FireZoog*>(make("FireZoog"));
    ASSERT_NE(fire, nullptr);
    for (const FacingCase& test : cases) {
        SCOPED_TRACE(game::directionName(test.direction));
        // The direction is set without a frame being run, so the pictures have to follow at once.
        // With None the eyes have a fourth picture, while the horns show the same one as for
        // south.
        fire->setDirection(test.direction);
        EXPECT_EQ(data().eyeSelector->getSelectedIndex(), test.eyes);
        EXPECT_EQ(data().scaredSelector->getSelectedIndex(), test.eyes);
        EXPECT_EQ(data().northEyes->isVisible(), test.northEyes);
        EXPECT_EQ(fire->getNorthHorns()->isVisible(), test.northHorns);
        EXPECT_EQ(fire->getHorns()->isVisible(), !test.northHorns);
        if (!test.northHorns) {
            EXPECT_EQ(fire->getHorns()->getSelectedIndex(), test.horns);
        }
    }
}

TEST_F(ZoogTest, FiguresShowOnePicturePerDirectionAndNoEyes)
{
    for (const char* kind : { "ArmorZoog", "CloakZoog" }) {
        SCOPED_TRACE(kind);
        auto* figure = dynamic_cast<game::FigureZoog*>(make(kind));
        ASSERT_NE(figure, nullptr);
        // Without these selectors a figure has no eye sequence, so its timers alone decide when it
        // returns.
        EXPECT_EQ(data().eyeSelector, nullptr);
        EXPECT_EQ(data().scaredSelector, nullptr);
        ASSERT_NE(data().overlay, nullptr);
        for (const Direction direction :
            { Direction::North, Direction::East, Direction::South, Direction::West, Direction::None }) {
            figure->setDirection(direction);
            // The figure's selector has a picture for north as well, so its index is the
            // directionIndex itself, without the shift that the eyes need.
            EXPECT_EQ(figure->getPicture()->getSelectedIndex(), directionIndex(direction));
        }
        ASSERT_GE(runUntilIn(data().moveState, 1.0f), 0.0f);
        zoog->blast();
        // Long enough for the flight to reach its end position, and well within the three seconds
        // a bombed figure stays out. Negative y is upwards.
        run(0.8f);
        EXPECT_FLOAT_EQ(data().overlay->getPosition().y, -480.0f) << "the figure flies off";
        kit.play().clearObjects();
    }
}

} // namespace
