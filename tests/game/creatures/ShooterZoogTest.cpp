// The shooter and its bubble on small mazes of a played room with the shipped base theme: the state
// matrix, how the turret picks its way and turns, the shot and a scare during it, and where the bubble goes
// and what it does to the hero and the chain.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "HandMadeLevel.h"
#include "MonsterRoom.h"
#include "StateMatrix.h"
#include "engine/core/Random.h"
#include "game/creatures/BubbleProjectile.h"
#include "game/creatures/MonsterClasses.h"
#include "game/creatures/ShooterZoog.h"
#include "game/creatures/ZoogStates.h"
#include "game/world/MonsterSpawner.h"
#include "game/world/ObjectFactory.h"

namespace {

using engine::Point;
using engine::Ref;
using game::BubbleProjectile;
using game::Direction;
using game::ShooterZoog;
using game::ZoogState;

constexpr float kFrame = test::MonsterRoom::kFrame;

// S is the shooter's cell, H the hero's, F a follower's.
const std::vector<std::string> kRoom = {
    "+-+-+-+-+-+-+-+",
    "|S     F     H|",
    "+ + + + + + + +",
    "|             |",
    "+ + + + + + + +",
    "|             |",
    "+-+-+-+-+-+-+-+",
};

// E and N are dead ends open to the south only; X is shut in on every side.
const std::vector<std::string> kDeadEnds = {
    "+-+-+-+-+-+",
    "|E| |N|X| |",
    "+ +-+ +-+-+",
    "|       | |",
    "+-+-+-+-+-+",
};

// Builds a type in code from the same kind of attributes a manifest gives, so the tests do not
// depend on shipped numbers. The move type is a parameter because a shooter stops to shoot only
// when its first set is a Slide.
Ref<game::MonsterType> shooterType(const char* moveType = "Slide")
{
    Ref<game::MonsterType> type = new game::MonsterType;
    type->setName("testShooter");
    type->setAiClass("ShooterZoog");
    engine::AttributeSet move;
    move.setString("type", moveType);
    move.setString("rate", "0.3");
    move.setString("slideDist", "(2,3)");
    type->addMoveParams(new game::MonsterParamSet(move));
    engine::AttributeSet flee;
    flee.setString("rate", "0.6");
    type->setFleeParams(new game::MonsterParamSet(flee));
    return type;
}

// Room, shooter and bubble helpers shared by the tests below. The helpers work on the shooter that
// make() stored last, so make() must run before in() or data() is used.
class ShooterTest : public test::MonsterRoom {
protected:
    explicit ShooterTest(const std::vector<std::string>& maze = kRoom)
        : MonsterRoom(maze, 5)
    {
    }

    // Storing the type and the shooter in members keeps both alive for the whole test. A second
    // call replaces them, so a test that loops over cases clears the room between calls.
    ShooterZoog* make(const Point& at, const char* moveType = "Slide")
    {
        type = shooterType(moveType);
        shooter = dynamic_cast<ShooterZoog*>(spawnKind(type.get(), at));
        EXPECT_NE(shooter, nullptr);
        return shooter.get();
    }

    // States are compared by identity, since a shooter holds its own state objects. A null state
    // never matches.
    bool in(ZoogState* state) const { return state && shooter->currentState() == state; }
    game::ZoogData& data() const { return shooter->data(); }
    // runUntil gives the time that passed, or a negative number when the condition was not met
    // within the limit. The assertion leaves only this helper, so the calling test runs on after a
    // failure.
    void untilMoving() { ASSERT_GE(runUntil([&] { return in(data().moveState.get()); }, 2.0f), 0.0f); }

    // Finds the first bubble in the room's list, or null when there is none. Null serves the tests
    // both as not fired yet and as already swept away.
    BubbleProjectile* bubble()
    {
        for (const auto& object : play().getObjects())
            if (auto* found = dynamic_cast<BubbleProjectile*>(object.get()))
                return found;
        return nullptr;
    }

    // Puts a bubble in flight without a shooter, so tests can choose its cell and direction. The
    // local reference ends on return and the room's own keeps the bubble alive; a caller that
    // looks at the bubble after its death must hold a Ref itself.
    BubbleProjectile* fireBubble(const Point& from, Direction direction)
    {
        Ref<BubbleProjectile> made = new BubbleProjectile(&play());
        play().addObject(made.get());
        made->setLevel(&play());
        made->fire(from, direction);
        return made.get();
    }

    // Declared before the shooter, so the shooter is released first when the fixture goes.
    Ref<game::MonsterType> type;
    Ref<ShooterZoog> shooter;
};

class ShooterDeadEndTest : public ShooterTest {
protected:
    ShooterDeadEndTest()
        : ShooterTest(kDeadEnds)
    {
    }
};

// The order must match the states array in the matrix test, which is indexed by these values. A
// new entry needs its state at the same place there.
enum class Start { Spawn, Move, Turn, Shoot, Flee, Zapped, Bombed, Iced };
using test::Act;
using MatrixCase = test::MatrixCase<Start>;

TEST_F(ShooterTest, ZapBlastAndFreezeFollowTheShootersStateMatrix)
{
    // These nine rows cover the shooter while turning, shooting or fleeing. A zap does not
    // interrupt a turn or a shot but does take a fleeing shooter, while a blast or a freeze takes
    // effect in all three.
    const std::vector<MatrixCase> cases = test::matrixWith<Start>({
        { Start::Turn, Act::Zap, Start::Turn },
        { Start::Turn, Act::Blast, Start::Bombed },
        { Start::Turn, Act::Freeze, Start::Iced },
        { Start::Shoot, Act::Zap, Start::Shoot },
        { Start::Shoot, Act::Blast, Start::Bombed },
        { Start::Shoot, Act::Freeze, Start::Iced },
        { Start::Flee, Act::Zap, Start::Zapped },
        { Start::Flee, Act::Blast, Start::Bombed },
        { Start::Flee, Act::Freeze, Start::Iced },
    });
    for (const MatrixCase& test : cases) {
        SCOPED_TRACE(test::caseName(test));
        make(play().cellOf('S'));
        game::ZoogData& d = data();
        ZoogState* const states[] = { d.spawnState.get(), d.moveState.get(), shooter->getTurnState(),
            shooter->getShootState(), d.fleeState.get(), d.zappedState.get(), d.bombedState.get(), d.icedState.get() };
        // A new shooter is already spawning, so that start needs nothing. The others first let it
        // come out, and those beyond Move are then forced by setting the state directly.
        if (test.start != Start::Spawn) {
            untilMoving();
            if (test.start != Start::Move)
                d.states.setState(states[static_cast<int>(test.start)]);
        }
        ASSERT_TRUE(in(states[static_cast<int>(test.start)]));
        float iceLeft = 0.0f;
        // One frame is run before the timer is read, so that a timer set back to its full time by
        // a second freeze would differ from the value kept here.
        if (test.start == Start::Iced) {
            frameOnce();
            iceLeft = static_cast<game::ZoogIcedState*>(d.icedState.get())->getTimer();
        }
        test::actOn(*shooter, test.act);
        EXPECT_TRUE(in(states[static_cast<int>(test.expected)])) << static_cast<int>(test.expected);
        // A shooter catches followers only while moving, turning or shooting. One that is
        // spawning, fleeing, zapped, bombed or iced must not.
        const bool catches = test.expected == Start::Move || test.expected == Start::Turn || test.expected == Start::Shoot;
        EXPECT_EQ(shooter->canCatchFollowers(), catches);
        if (test.start == Start::Iced && test.expected == Start::Iced) {
            EXPECT_FLOAT_EQ(static_cast<game::ZoogIcedState*>(d.icedState.get())->getTimer(), iceLeft)
                << "the ice is not made to last longer";
        }
        // The next case makes its own shooter, so this one must leave the room first.
        play().clearObjects();
    }
}

TEST_F(ShooterTest, SlidesThenTurnsAndFiresABubbleAndSlidesOn)
{
    make(play().cellOf('S'));
    untilMoving();
    EXPECT_EQ(shooter->getTurretDirection(), Direction::South);
    const Point start = shooter->getCell();
    ASSERT_GT(runUntil([&] { return in(shooter->getTurnState()); }, 3.0f), 0.0f);
    EXPECT_NE(shooter->getCell(), start) << "it slid before it stopped";
    ASSERT_GT(runUntil([&] { return in(shooter->getShootState()); }, 2.0f), 0.0f);
    const Direction aim = shooter->getTurretDirection();
    // Measured from the entry into the shoot state, so the bubble is due after about 1.06 s,
    // anywhere from 0.96 to 1.16 s. The aim read just before must still hold afterwards, because
    // the turret does not turn during a shot.
    const float fired = runUntil([&] { return bubble() != nullptr; }, 2.0f);
    EXPECT_NEAR(fired, 0.6f + 0.46f, 0.1f);
    EXPECT_EQ(shooter->getTurretDirection(), aim);
    EXPECT_GT(runUntil([&] { return in(data().moveState.get()); }, 1.0f), 0.0f);
    EXPECT_FLOAT_EQ(shooter->getTurret()->getScale().x, 1.0f);
    EXPECT_FLOAT_EQ(shooter->getTurret()->getScale().y, 1.0f);
}

TEST_F(ShooterTest, TurretChoosesSideWaysTwiceAsOftenAsAlongItsAxis)
{
    make(play().cellOf('S'));
    untilMoving();
    // An open cell with all four ways passable.
    shooter->setCell(Point { 3, 1 });
    // One count for each direction, indexed like directionIndex. The turret starts each draw at
    // North and turns clockwise, so the number of quarters modulo four is the direction: three
    // quarters end at West, and four come back to North as 0.
    int32_t counts[4] = {};
    for (int i = 0; i < 3000; ++i) {
        // The weights depend on where the turret faces, so it is put back to North before each
        // draw. Entering the turn state is what makes the draw, even when the shooter is already
        // in it.
        shooter->setTurretDirection(Direction::North);
        data().states.setState(shooter->getTurnState());
        const int32_t turns = static_cast<game::ShooterTurnState*>(shooter->getTurnState())->getTurnsToDo();
        ASSERT_GE(turns, 1);
        ASSERT_LE(turns, 4);
        ++counts[turns % 4];
    }
    // North and South weigh 5 each, East and West 10 each.
    EXPECT_NEAR(counts[directionIndex(Direction::North)] / 3000.0, 5.0 / 30.0, 0.03);
    EXPECT_NEAR(counts[directionIndex(Direction::South)] / 3000.0, 5.0 / 30.0, 0.03);
    EXPECT_NEAR(counts[directionIndex(Direction::East)] / 3000.0, 10.0 / 30.0, 0.03);
    EXPECT_NEAR(counts[directionIndex(Direction::West)] / 3000.0, 10.0 / 30.0, 0.03);
}

// A cell, where the turret faces at first, where it must end, and the clockwise quarters between.
// West to South takes 3, by way of North and East. Facing the aim already costs a full round of 4,
// never 0.
struct TurnCase {
    char cell;
    Direction turret;
    Direction aim;
    int32_t turns;
};

TEST_F(ShooterDeadEndTest, InADeadEndTheTurretAlwaysTurnsToTheOpenWay)
{
    const TurnCase cases[] = {
        { 'E', Direction::North, Direction::South, 2 },
        { 'E', Direction::South, Direction::South, 4 },
        { 'E', Direction::West, Direction::South, 3 },
        { 'N', Direction::East, Direction::South, 1 },
        // Shut in on every side: the turret comes round to North.
        { 'X', Direction::East, Direction::North, 3 },
        { 'X', Direction::North, Direction::North, 4 },
    };
    make(play().cellOf('E'));
    untilMoving();
    for (const TurnCase& test : cases) {
        SCOPED_TRACE(std::string(1, test.cell) + " turret " + game::directionName(test.turret));
        // The way is drawn at random, so the draw is repeated to show that a single open way
        // leaves no choice. The last draw is the one that is then played out.
        for (int draw = 0; draw < 5; ++draw) {
            shooter->setCell(play().cellOf(test.cell));
            shooter->setTurretDirection(test.turret);
            data().states.setState(shooter->getTurnState());
            EXPECT_EQ(static_cast<game::ShooterTurnState*>(shooter->getTurnState())->getTurnsToDo(), test.turns);
        }
        // The tolerance grows with the turns: one frame for each quarter and one more. Three
        // quarters must take 1.2 s, give or take four frames.
        const float turned = runUntil([&] { return in(shooter->getShootState()); }, 3.0f);
        EXPECT_NEAR(turned, test.turns * ShooterZoog::kTurnSeconds, (test.turns + 1) * kFrame) << "a quarter every 0.4 s";
        EXPECT_EQ(shooter->getTurretDirection(), test.aim);
        EXPECT_EQ(shooter->getTurret()->getSelectedIndex(), directionIndex(test.aim));
    }
}

TEST_F(ShooterDeadEndTest, ATurretThatNeverFacedAWayCountsItsTurnsFromSouth)
{
    make(play().cellOf('X'));
    // The shooter is still coming out of its spawner here. Waiting until it moves would spoil the
    // case, because by then the turret faces South.
    ASSERT_EQ(shooter->getTurretDirection(), Direction::None);
    data().states.setState(shooter->getTurnState());
    // The cell is shut in, so the aim is North, and from South that is two quarters by way of
    // West.
    EXPECT_EQ(static_cast<game::ShooterTurnState*>(shooter->getTurnState())->getTurnsToDo(), 2);
    ASSERT_GE(runUntil([&] { return in(shooter->getShootState()); }, 2.0f), 0.0f);
    EXPECT_EQ(shooter->getTurretDirection(), Direction::North);
}

TEST_F(ShooterDeadEndTest, ABubbleIntoAWallBurstsWhileStillGrowing)
{
    // The hero stands in another dead end, out of the bubble's way, so it must still be vulnerable
    // at the end.
    heroAt(play().cellOf('N'));
    BubbleProjectile* shot = fireBubble(play().cellOf('E'), Direction::East);
    EXPECT_TRUE(shot->isGrowing());
    // The room drops the burst bubble within the next frame. This reference keeps it readable for
    // the checks that follow.
    Ref<BubbleProjectile> keep = shot;
    frameOnce();
    EXPECT_TRUE(keep->isDead());
    EXPECT_TRUE(keep->isGrowing()) << "it never flew";
    EXPECT_TRUE(!keep->getView() || !keep->getView()->isVisible());
    EXPECT_EQ(bubble(), nullptr) << "the room swept it away";
    EXPECT_TRUE(play().hero()->isVulnerable());
}

TEST_F(ShooterTest, AGrowingBubbleTouchesNothingAFlyingOneTrapsTheHero)
{
    game::HeroWimbit* hero = heroAt(play().cellOf('S'));
    BubbleProjectile* shot = fireBubble(play().cellOf('S'), Direction::East);
    // The hit is reported by hand while the bubble still grows on the hero's own cell, and it must
    // have no effect on either of them.
    shot->onHitHero(hero);
    EXPECT_FALSE(shot->isDead());
    EXPECT_TRUE(hero->isVulnerable());
    ASSERT_GE(runUntil([&] { return !shot->isGrowing(); }, 0.5f), 0.19f);
    // Puts the hero three cells east, in the path of the bubble that now flies. It is set straight
    // to its move state so that the hit finds a hero in play.
    hero->spawn(&play().events, Point { 3, 0 });
    hero->setState(hero->getMoveState());
    ASSERT_GE(runUntil([&] { return bubble() == nullptr; }, 2.0f), 0.0f);
    EXPECT_FALSE(hero->isVulnerable()) << "the hero is trapped";
}

TEST_F(ShooterTest, ABubbleFliesOnToTheWallAndCrossesACellInAFifthOfASecondOverTheSpeed)
{
    // The crossing time scales with the speed of the room's events: six cells take 1.2 s at speed
    // 1 and 0.6 s at speed 2. The clock starts at the shot, so the time spent growing is part of
    // it.
    for (float speed : { 1.0f, 2.0f }) {
        SCOPED_TRACE(speed);
        play().events.speed = speed;
        Ref<BubbleProjectile> shot = fireBubble(play().cellOf('S'), Direction::East);
        const float gone = runUntil([&] { return shot->isDead(); }, 5.0f, 0.01f);
        // Six cells to the east wall of the room.
        EXPECT_NEAR(gone, 6.0f * 0.2f / speed, 0.03f);
        // A dead bubble keeps its position, which shows that it burst in the last cell before the
        // wall and not earlier.
        EXPECT_EQ(play().getMaze()->pixelToCell(shot->getPosition()), play().cellOf('H'));
    }
}

TEST_F(ShooterTest, ABubbleCutsTheChainAtAFollowerButOnlyTrapsAHeroItTouchesAsWell)
{
    // The follower stands halfway between the shot and the hero, at cell 3 of 0 to 6. The bubble
    // must end there, so the hero behind it is not touched.
    const engine::Vec2 at = play().centreOf('F');
    Ref<test::StandInFollower> follower = new test::StandInFollower(&play(), log, "f", at);
    play().addObject(follower.get());
    game::HeroWimbit* hero = heroAt(play().cellOf('H'));
    Ref<BubbleProjectile> shot = fireBubble(play().cellOf('S'), Direction::East);
    ASSERT_GE(runUntil([&] { return shot->isDead(); }, 2.0f), 0.0f);
    EXPECT_EQ(play().events.count("breakChainAt FollowWimbit"), 1);
    EXPECT_TRUE(log->empty());
    EXPECT_TRUE(hero->isVulnerable());
    // Hero and follower on the same cell: the hero is trapped, the chain stays.
    hero->spawn(&play().events, play().cellOf('F'));
    hero->setState(hero->getMoveState());
    // The event count is still 1 from the first shot, so a hit that also cut the chain would raise
    // it to 2.
    shot = fireBubble(play().cellOf('S'), Direction::East);
    ASSERT_GE(runUntil([&] { return shot->isDead(); }, 2.0f), 0.0f);
    EXPECT_EQ(play().events.count("breakChainAt FollowWimbit"), 1) << "no second cut";
    EXPECT_FALSE(hero->isVulnerable());
}

TEST_F(ShooterTest, AShooterScaredDuringItsShotFiresThenFlees)
{
    make(play().cellOf('S'));
    untilMoving();
    // The limit is longer than elsewhere because a slide and a turn both come before the shot.
    ASSERT_GT(runUntil([&] { return in(shooter->getShootState()); }, 6.0f), 0.0f);
    frameOnce();
    startZapper();
    // The scare must not break off a shot that has begun. It takes effect only after the bubble is
    // out, when the shooter goes to flee instead of sliding on.
    EXPECT_TRUE(in(shooter->getShootState()));
    ASSERT_GE(runUntil([&] { return bubble() != nullptr; }, 2.0f), 0.0f);
    EXPECT_GE(runUntil([&] { return in(data().fleeState.get()); }, 1.0f), 0.0f);
    EXPECT_FALSE(shooter->canCatchFollowers());
}

TEST_F(ShooterTest, AScareWhileTurningFleesAtOnce)
{
    make(play().cellOf('S'));
    untilMoving();
    ASSERT_GT(runUntil([&] { return in(shooter->getTurnState()); }, 6.0f), 0.0f);
    shooter->onZapper(true);
    EXPECT_TRUE(in(data().fleeState.get()));
    // When the scare ends the shooter goes back to moving; the turn that was broken off is not
    // taken up again.
    shooter->onZapper(false);
    EXPECT_TRUE(in(data().moveState.get()));
}

TEST_F(ShooterTest, AShooterWhoseFirstSetIsNoSlideNeverStopsToShoot)
{
    // Wander names a mover that works without stopping to shoot, while Bogus names none, so that
    // shooter reaches its move state but stays on its cell.
    const struct {
        const char* moveType;
        bool walks;
    } cases[] = { { "Wander", true }, { "Bogus", false } };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.moveType);
        make(play().cellOf('S'), test.moveType);
        app.takeLog();
        untilMoving();
        std::vector<Point> cells;
        // A negative result is the wanted one: for 6 s the shooter never left its move state. The
        // condition also notes the cell at each check, for the test of whether it walked.
        EXPECT_LT(runUntil([&] {
            cells.push_back(shooter->getCell());
            return !in(data().moveState.get());
        }, 6.0f), 0.0f);
        EXPECT_EQ(bubble(), nullptr);
        // If the start cell accounts for fewer entries than were noted, the shooter was elsewhere
        // at least once.
        EXPECT_EQ(std::count(cells.begin(), cells.end(), play().cellOf('S')) < static_cast<long>(cells.size()), test.walks);
        // A set that names no mover is logged once, and the shooter stands where it came out.
        const std::vector<std::string> log = app.takeLog();
        const auto noMover = std::count_if(log.begin(), log.end(),
            [](const std::string& line) { return line.find("Undefined movement type") != std::string::npos; });
        EXPECT_EQ(noMover, test.walks ? 0 : 1);
        play().clearObjects();
    }
}

// The turret's picture and its stored direction agree in every frame, across a zap, the respawn at the
// spawner (which shows the turret facing South) and the next turns.
TEST_F(ShooterTest, TheTurretPictureAndItsDirectionAgreeAcrossARespawn)
{
    make(play().cellOf('S'));
    untilMoving();
    const auto agree = [&] {
        return shooter->getTurret()->getSelectedIndex() == directionIndex(shooter->getTurretDirection());
    };
    // The turret must first face away from South. The respawn shows South, so a turret already
    // facing that way could not reveal a direction left behind by the picture.
    ASSERT_GE(runUntil([&] { return shooter->getTurretDirection() != Direction::South; }, 10.0f), 0.0f);
    shooter->zap();
    shooter->onZapper(false);
    ASSERT_GE(runUntil([&] { return in(data().spawnState.get()); }, 6.0f), 0.0f);
    int32_t turns = 0;
    for (float t = 0.0f; t < 8.0f && turns < 2; t += kFrame) {
        const Direction before = shooter->getTurretDirection();
        frameOnce();
        EXPECT_TRUE(agree()) << "at " << t << " s: picture " << shooter->getTurret()->getSelectedIndex()
                             << ", direction " << game::directionName(shooter->getTurretDirection());
        // Only changes seen in the turn state count, so the respawn's own change to South is not
        // taken for a turn. The loop ends after two turns or 8 s, whichever comes first.
        if (in(shooter->getTurnState()) && shooter->getTurretDirection() != before)
            ++turns;
    }
    EXPECT_EQ(turns, 2) << "the turret turned after the respawn";
}

// The shooter's turret is no overlay: a zap or a bomb leaves it where it stands.
TEST_F(ShooterTest, AZappedOrBombedShooterKeepsItsTurretInPlace)
{
    for (const bool bomb : { false, true }) {
        make(play().cellOf('S'));
        untilMoving();
        // A fatal failure inside the helper would leave only the helper. The wrapper makes it end
        // this test as well.
        ASSERT_NO_FATAL_FAILURE(expectPictureStaysOnHit(*shooter, *shooter->getTurret(), bomb));
        play().clearObjects();
    }
}

TEST(ShooterData, TheShippedTypeValidatesAndCreatesAShooterWithEveryNameItLooksUp)
{
    const test::ShippedKind shipped("ShooterZoog");
    // Both assertions are fatal because the lines below read the type and its first move set.
    ASSERT_NE(shipped.type, nullptr);
    ASSERT_GE(shipped.type->getMoveParamCount(), 1);
    EXPECT_EQ(shipped.type->getMoveParams(0)->getMoveType(), "Slide") << "else it never stops to shoot";
    EXPECT_NE(dynamic_cast<ShooterZoog*>(shipped.made.get()), nullptr);
    EXPECT_FALSE(game::ObjectFactory::isKnown("BubbleProjectile")) << "bubbles are made by their shooters only";
    shipped.expectNames({ "shooterZoogNorth", "shooterZoogEast", "shooterZoogSouth", "shooterZoogWest",
                            "bubbleProjectile", "shooterZoogMarker", "iceCube" },
        { "zoogBubbleShoot", "zoogSpawn", "zoogBombed" }, { "monsterSpawnFx", "genericZoogZappedFx" });
}

TEST(ShooterLevel, TheDunesLevelOfTheFirstShootersCanBeWonAndItsShootersFire)
{
    test::FakeApp app;
    test::playHandMadeLevel(app, "dunes03", "ShooterZoog", 2, [](game::GenericZoog& monster, const Point&) {
        // The callback receives monsters by their common base, so the cast picks out the shooters
        // and passes over other kinds. None is what a turret holds until it first faces a way, so
        // a shooter still at None fails.
        if (auto* shooter = dynamic_cast<ShooterZoog*>(&monster)) {
            EXPECT_NE(shooter->getTurretDirection(), Direction::None);
        }
    });
}

} // namespace
