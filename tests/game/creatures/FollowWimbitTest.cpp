/*
 * Plays the life of followers in a small maze room: caged, touched or released, joined to the
 * chain, then freed, blasted, caged again, swapped or sent through a warp. A test lays out a maze
 * as text, the kit places the hero and the cages on its marked cells, and frames are run. States,
 * positions, chain links, sounds and the room's event counts are then compared. Ordinary cages get
 * a short run, often 0.2 seconds, to come out of their spawn before a test acts on them.
 */
#include "game/creatures/FollowWimbit.h"

#include <gtest/gtest.h>
#include <cmath>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "game/creatures/BombWimbit.h"
#include "game/creatures/FollowStates.h"
#include "game/creatures/OneUpWimbit.h"
#include "game/world/CageSpawner.h"
#include "game/world/WarpHole.h"
#include "support/ColourIndex.h"
#include "support/PlayRoom.h"
#include "support/RecordingGame.h"
#include "support/UiTestApp.h"

namespace {

using engine::Point;
using engine::Vec2;
using game::CageSpawner;
using game::Creature;
using game::Direction;
using game::FollowWimbit;
using game::HeroWimbit;

constexpr float kFrame = 1.0f / 30.0f;

struct Sound {
    std::string name;
    float volume;
    float pitch;
};

class RecordingFollower : public FollowWimbit {
public:
    using FollowWimbit::FollowWimbit;
    void playSound(const std::string& name, float volume, float pitch) override
    {
        sounds.push_back({ name, volume, pitch });
    }
    std::vector<Sound> sounds;
};

const char* stateOf(const FollowWimbit* follower)
{
    return follower->currentState() ? follower->currentState()->getName() : "none";
}

// The trail distance from the follower to its leader: to the leader's oldest trail point, then along it.
float gapTo(const FollowWimbit& follower, const Creature& leader)
{
    return Creature::segmentLength(follower.getPosition(), leader.getTrailEnd()) + leader.getTrailLength();
}

// A hero on the H cell in its move state and cages made as the play makes them, in a played room: every
// frame runs every object's update, then the collision phase's meetings. The chain keeps the play's spacing.
class ChainKit {
public:
    explicit ChainKit(const std::vector<std::string>& maze)
        : room(new test::PlayRoom(maze))
    {
        room->events.followerSpacing = 23.0f;
        hero = room->bringInHero(room->cellOf('H'));
    }

    // The returned pointer is borrowed: the local reference ends with the function, so the cage
    // lives on through the room.
    CageSpawner* spawner(const Point& cell, int32_t color, game::CageType type = game::CageType::Ordinary)
    {
        engine::Ref<CageSpawner> made = new CageSpawner(room.get());
        made->setColorAndType(test::colourAt(color), type);
        room->addObject(made.get());
        made->setCell(cell);
        return made.get();
    }

    // The follower of the cage's type, added and coming out of a new cage.
    FollowWimbit* cage(const Point& cell, int32_t color = 0, game::CageType type = game::CageType::Ordinary)
    {
        return dynamic_cast<FollowWimbit*>(start(game::makeFollower(room.get(), type), spawner(cell, color, type)));
    }

    // A follower of the test's own class on a new spawner, added and started the same way.
    RecordingFollower* recordingCage(const Point& cell, int32_t color = 0)
    {
        return dynamic_cast<RecordingFollower*>(start(new RecordingFollower(room.get()), spawner(cell, color)));
    }

    // The spacing of a shrinking chain.
    void shrinkChain() { room->events.followerSpacing = 6.0f; }
    void holdEast() { room->events.heldDirections = { Direction::East }; }
    void run(float seconds) { room->run(seconds, kFrame); }
    Point cellAt(char mark) const { return room->cellOf(mark); }

    // Members are built in this order and destroyed in reverse, so the app and the game are there
    // before the room and outlast it.
    test::UiTestApp app;
    test::RecordingGame game;
    engine::Ref<test::PlayRoom> room;
    HeroWimbit* hero = nullptr;
    // The followers stay readable after the room has swept them.
    std::vector<engine::Ref<game::GridObject>> kept;

private:
    // Takes over a newly made follower: adds it to the room, starts its spawn from the cage, and
    // stores a reference in kept. Without that reference the raw pointers the tests hold would
    // dangle once the room drops a dead follower.
    game::Follower* start(game::Follower* made, CageSpawner* in)
    {
        engine::Ref<game::Follower> follower = made;
        room->addObject(follower.get());
        follower->startSpawn(&room->events, in, 1.0f, 0.05f);
        kept.emplace_back(follower.get());
        return follower.get();
    }
};

// Ten cells in one row, so there is a single way to walk: H is cell 0, A, B and C are cells 2 to
// 4, and five open cells lie behind them.
const std::vector<std::string> kLongCorridor = {
    "+-+-+-+-+-+-+-+-+-+-+",
    "|H . A B C . . . . .|",
    "+-+-+-+-+-+-+-+-+-+-+",
};

// The hero walks right to the corridor's end through the cages A, B and C, which join in that order.
struct ThreeInChain {
    // The colour indices make b (1) the blue member and c (2) the purple one. The first run brings
    // the cages out of their spawn before the hero sets off; the second lets the hero collect all
    // three.
    ThreeInChain()
        : chain(kLongCorridor)
    {
        a = chain.cage(chain.cellAt('A'), 0);
        b = chain.cage(chain.cellAt('B'), 1);
        c = chain.cage(chain.cellAt('C'), 2);
        chain.run(0.2f);
        chain.holdEast();
        chain.run(4.5f);
    }

    ChainKit chain;
    FollowWimbit* a = nullptr;
    FollowWimbit* b = nullptr;
    FollowWimbit* c = nullptr;
};

TEST(FollowerChain, TouchedCagesJoinInOrderAndKeepTheSpacing)
{
    ThreeInChain three;
    HeroWimbit* hero = three.chain.hero;
    ASSERT_EQ(hero->getFollower(), three.a);
    ASSERT_EQ(three.a->getFollower(), three.b);
    ASSERT_EQ(three.b->getFollower(), three.c);
    for (FollowWimbit* member : { three.a, three.b, three.c }) {
        EXPECT_STREQ(stateOf(member), "follow state");
        EXPECT_FALSE(member->isCaged());
    }
    EXPECT_NEAR(gapTo(*three.a, *hero), 23.0f, 0.5f);
    EXPECT_NEAR(gapTo(*three.b, *three.a), 23.0f, 0.5f);
    EXPECT_NEAR(gapTo(*three.c, *three.b), 23.0f, 0.5f);
    EXPECT_TRUE(hero->hasColorInChain(game::FollowerColor::Purple));
}

// The small spacing of 6 applies to the gaps between followers; the gap from the hero to a stays
// at 23.
TEST(FollowerChain, WhileTheChainShrinksOnlyTheMembersBehindTheFirstCloseUp)
{
    ThreeInChain three;
    three.chain.shrinkChain();
    three.chain.run(1.0f);
    EXPECT_NEAR(gapTo(*three.a, *three.chain.hero), 23.0f, 0.5f);
    EXPECT_NEAR(gapTo(*three.b, *three.a), 6.0f, 0.5f);
    EXPECT_NEAR(gapTo(*three.c, *three.b), 6.0f, 0.5f);
}

TEST(FollowerChain, AFarFollowerMovesNoFasterThanItsSpeed)
{
    ThreeInChain three;
    FollowWimbit* a = three.a;
    // Moved back 150 pixels, a is about 173 pixels away, well over twice the spacing. One call at
    // 250 pixels a second may then close 250 / 30 = 8.33 pixels and no more.
    a->setPosition(Vec2 { a->getPosition().x - 150.0f, a->getPosition().y });
    const float before = gapTo(*a, *three.chain.hero);
    ASSERT_GT(before, 2.0f * 23.0f);
    engine::FrameEvent frame;
    frame.elapsed = kFrame;
    a->followTrail(frame, three.chain.hero, 250.0f, false);
    EXPECT_NEAR(before - gapTo(*a, *three.chain.hero), 250.0f * kFrame, 0.01f);
}

// A follower with the leader's oldest trail point exactly one frame's walk ahead reaches it only while the
// follower is far behind, more than twice the spacing of 23 pixels: then its clock runs a hundred times faster
// than its walk, else the frame's time runs out as the point is reached.
TEST(FollowerChain, OnlyAFarFollowerReachesAPointAFullFramesWalkAway)
{
    // Each case puts the point 10 pixels ahead, which is 80 x 0.125, one frame's walk. The gap is
    // then 10 plus the trail behind the point: 36.5 makes 46.5, over twice 23, and the point is
    // reached; 35.5 makes 45.5 and it is not.
    const struct {
        float trailBehindThePoint;
        int32_t reached;
    } cases[] = {
        { 100.0f, 1 },
        { 30.0f, 0 },
        // Half a pixel either side of twice the spacing (46 pixels of trail and gap).
        { 36.5f, 1 },
        { 35.5f, 0 },
    };
    for (const auto& c : cases) {
        ChainKit chain(kLongCorridor);
        FollowWimbit* a = chain.cage(chain.cellAt('A'));
        const Vec2 at = a->getPosition();
        std::deque<Vec2>& trail = chain.hero->trail();
        trail.clear();
        // The front of the deque is the newest point and the back the oldest, so the point to walk
        // to goes in last.
        trail.push_back(Vec2 { at.x + 10.0f, at.y + c.trailBehindThePoint });
        trail.push_back(Vec2 { at.x + 10.0f, at.y });
        engine::FrameEvent frame;
        frame.elapsed = 0.125f;
        EXPECT_EQ(a->followTrail(frame, chain.hero, 80.0f, false), c.reached) << c.trailBehindThePoint;
        // A reached point is taken off the leader's trail, so 2 points become 1.
        EXPECT_EQ(trail.size(), 2u - static_cast<size_t>(c.reached));
        EXPECT_FLOAT_EQ(a->getPosition().x, at.x + 10.0f) << "the walk is the same either way";
    }
}

TEST(FollowerChain, FreeingTheMiddleLinksItsNeighboursAndTheThirdWalksOn)
{
    ThreeInChain three;
    // Freeing bridges the hole at once: a and c are joined before another frame runs, while b
    // loses both links.
    ASSERT_TRUE(three.b->requestFree(0.0f, 0, 1));
    EXPECT_STREQ(stateOf(three.b), "free state");
    EXPECT_TRUE(three.b->isBeingFreed());
    EXPECT_EQ(three.a->getFollower(), three.c);
    EXPECT_EQ(three.c->getLeader(), three.a);
    EXPECT_EQ(three.b->getLeader(), nullptr);
    EXPECT_EQ(three.b->getFollower(), nullptr);
    three.chain.run(1.0f);
    EXPECT_TRUE(three.b->isDead());
    EXPECT_STREQ(stateOf(three.c), "follow state");
    EXPECT_NEAR(gapTo(*three.c, *three.a), 23.0f, 0.5f);
    EXPECT_FALSE(three.chain.hero->hasColorInChain(game::FollowerColor::Blue));
}

TEST(FollowerChain, AFollowerFreedWithoutALeaderOnlyChangesState)
{
    ChainKit chain(kLongCorridor);
    FollowWimbit* loose = chain.cage(chain.cellAt('C'));
    chain.run(0.2f);
    EXPECT_TRUE(loose->beginFree(0.0f, 0, 1));
    EXPECT_STREQ(stateOf(loose), "free state");
    chain.run(1.0f);
    EXPECT_TRUE(loose->isDead());
}

TEST(FollowerCage, ACageSpawnedUnderTheHeroOpensOnlyAfterTheHeroWasAway)
{
    ChainKit chain({
        "+-+-+-+-+-+",
        "|H . . . .|",
        "+-+-+-+-+-+",
    });
    FollowWimbit* follower = chain.cage(chain.cellAt('H'));
    chain.run(0.3f);
    EXPECT_STREQ(stateOf(follower), "cage state");
    EXPECT_FALSE(follower->isCageTouched());
    // The hero has stood on this cell since the cage was made, so the touch is ignored and the
    // cage stays shut.
    follower->touchedByHero(chain.hero);
    EXPECT_STREQ(stateOf(follower), "cage state");
    chain.holdEast();
    chain.run(0.5f);
    // The flag is set by the hero's going away, not by a touch: nothing has joined yet, but from
    // now on a touch opens the cage.
    EXPECT_TRUE(follower->isCageTouched());
    EXPECT_EQ(chain.hero->getFollower(), nullptr);
    follower->touchedByHero(chain.hero);
    EXPECT_STREQ(stateOf(follower), "breakfree state");
    EXPECT_EQ(chain.hero->getFollower(), follower);
}

TEST(FollowerFree, APairFreedTogetherChimesOnceAsACombo)
{
    ChainKit chain(kLongCorridor);
    RecordingFollower* first = chain.recordingCage(chain.cellAt('A'));
    RecordingFollower* second = chain.recordingCage(chain.cellAt('B'));
    chain.run(0.2f);
    chain.holdEast();
    chain.run(3.0f);
    ASSERT_EQ(second->getLeader(), first);
    first->sounds.clear();
    second->sounds.clear();
    // The last two arguments give the place in the group and its size. The first of the pair plays
    // its chime, the combo chime and a freed sound; the second plays its own chime and nothing
    // more.
    ASSERT_TRUE(first->requestFree(0.0f, 0, 2));
    ASSERT_TRUE(second->requestFree(0.0f, 1, 2));
    chain.run(kFrame);
    ASSERT_EQ(first->sounds.size(), 3u);
    EXPECT_EQ(first->sounds[0].name, "wimbitFreeChime");
    EXPECT_FLOAT_EQ(first->sounds[0].volume, 0.5f);
    EXPECT_FLOAT_EQ(first->sounds[0].pitch, 1.5f);
    EXPECT_EQ(first->sounds[1].name, "comboChime");
    EXPECT_FLOAT_EQ(first->sounds[1].volume, 1.2f);
    EXPECT_NEAR(first->sounds[1].pitch, 1.0f, 1e-6f);
    // Searching backwards from position 0 can match just at the start, so this asks whether the
    // name begins with the prefix.
    EXPECT_EQ(first->sounds[2].name.rfind("wimbitFreed", 0), 0u);
    EXPECT_GE(first->sounds[2].pitch, 1.0f);
    EXPECT_LE(first->sounds[2].pitch, 1.3f);
    ASSERT_EQ(second->sounds.size(), 1u);
    EXPECT_EQ(second->sounds[0].name, "wimbitFreeChime");
}

TEST(FollowerFree, RetroModeFreesACagedFollowerAtOnceEvenWithoutItsEffect)
{
    ChainKit chain(kLongCorridor);
    FollowWimbit* caged = chain.cage(chain.cellAt('A'));
    FollowWimbit* spawning = chain.cage(chain.cellAt('B'));
    chain.run(0.2f);
    EXPECT_TRUE(caged->retroFree(7));
    EXPECT_STREQ(stateOf(caged), "retro free state");
    EXPECT_TRUE(caged->isBeingFreed());
    // No mode is selected, yet the follower must still count as being freed and be dead one frame
    // later.
    EXPECT_EQ(caged->getSelectedMode(), -1);
    chain.run(kFrame);
    EXPECT_TRUE(caged->isDead());
    // Put back into its spawn state by hand: there retroFree refuses, returns false and leaves the
    // state alone.
    spawning->setState(spawning->getSpawnState());
    EXPECT_FALSE(spawning->retroFree(7));
    EXPECT_STREQ(stateOf(spawning), "spawn state");
}

TEST(FollowerBlast, ABlastedFollowerLeavesTheChainLandsAndWanders)
{
    ThreeInChain three;
    // Unlike requestFree, a blast closes no gap: a is left without a follower, and c, which was
    // not hit, also loses its leader.
    three.b->blast(nullptr);
    EXPECT_STREQ(stateOf(three.b), "BombBlasted state");
    EXPECT_EQ(three.a->getFollower(), nullptr);
    EXPECT_EQ(three.b->getLeader(), nullptr);
    EXPECT_EQ(three.c->getLeader(), nullptr);
    three.chain.run(1.1f);
    EXPECT_STREQ(stateOf(three.b), "wander state");
    EXPECT_FALSE(three.b->isRoaming());
}

TEST(FollowerBlast, WithNoFreeCellTheFollowerLandsOnItsOwnCell)
{
    ThreeInChain three;
    game::Maze* maze = three.chain.room->getMaze();
    // The corridor has one row, so flagging y = 0 leaves the maze without a free cell. The check
    // below proves that the blast will find no target.
    for (int32_t x = 0; x < maze->getWidth(); ++x)
        maze->setCellFlag(Point { x, 0 }, 4);
    ASSERT_EQ(maze->getRandomFreeCell(), game::Maze::kNoCell);
    const Point before = maze->pixelToCell(three.c->getPosition());
    three.c->blast(nullptr);
    three.chain.run(1.1f);
    EXPECT_EQ(three.c->getCell(), before);
    // Start and landing are the same cell, so the flight can be close to zero long; a division by
    // its length would show here as a value that is not finite.
    EXPECT_TRUE(std::isfinite(three.c->getPosition().x));
}

TEST(FollowerBlast, ABlastWhileBreakingFreeMakesAWandererOnceThePopEnds)
{
    ChainKit chain(kLongCorridor);
    FollowWimbit* follower = chain.cage(chain.cellAt('A'));
    chain.run(0.2f);
    follower->touchedByHero(chain.hero);
    ASSERT_STREQ(stateOf(follower), "breakfree state");
    ASSERT_EQ(chain.hero->getFollower(), follower);
    // The blast comes while the follower is still breaking free and already hangs behind the hero.
    // After half a second it has left the chain and wanders.
    follower->blast(nullptr);
    chain.run(0.5f);
    EXPECT_STREQ(stateOf(follower), "wander state");
    EXPECT_EQ(chain.hero->getFollower(), nullptr);
}

TEST(FollowerChase, AReleasedFollowerChasesTheTailOrWandersWithoutAWay)
{
    struct Case {
        const char* name;
        std::vector<std::string> maze;
        const char* expected;
    };
    // The second maze has a wall after the fourth cell, which cuts C off from the hero.
    const std::vector<Case> cases = {
        { "open way", { "+-+-+-+-+-+-+", "|H . . . . C|", "+-+-+-+-+-+-+" }, "follow state" },
        { "walled off", { "+-+-+-+-+-+-+", "|H . . .|. C|", "+-+-+-+-+-+-+" }, "wander state" },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ChainKit chain(test.maze);
        FollowWimbit* follower = chain.cage(chain.cellAt('C'));
        chain.run(0.2f);
        follower->releaseFromCage(chain.hero);
        EXPECT_TRUE(follower->isRoaming());
        chain.run(3.0f);
        EXPECT_STREQ(stateOf(follower), test.expected);
        const bool joined = std::string(test.expected) == "follow state";
        EXPECT_EQ(chain.hero->getFollower() == follower, joined);
    }
}

TEST(FollowerWander, AWandererOnAForbiddenCellGoesBackToItsCage)
{
    ChainKit chain({
        "+-+-+-+",
        "|H . C|",
        "+-+-+-+",
    });
    FollowWimbit* follower = chain.cage(chain.cellAt('C'));
    chain.run(0.2f);
    // The tile makes the cell forbidden for a wanderer. The wander state is built after the move,
    // so the follower starts from that cell, and one frame must bring it home.
    chain.room->getMaze()->setFloorTile(Point { 1, 0 }, 6);
    follower->setCell(Point { 1, 0 });
    follower->setState(new game::FollowerWanderState(*follower));
    chain.run(kFrame);
    EXPECT_EQ(follower->getCell(), chain.cellAt('C'));
    EXPECT_EQ(follower->getPosition(), chain.room->centreOf('C'));
}

TEST(FollowerRecage, AFollowerCaughtBetweenTwoCellsIsCagedOnTheCellItWasOver)
{
    ChainKit chain(kLongCorridor);
    FollowWimbit* follower = chain.cage(chain.cellAt('A'));
    chain.run(0.2f);
    chain.holdEast();
    // This time stops the hero while the follower is part of the way between two cells; the check
    // below fails if a change of speed spoils that.
    chain.run(1.575f);
    ASSERT_EQ(chain.hero->getFollower(), follower);
    game::Maze& maze = *chain.room->getMaze();
    // A copy, because caging the follower moves it to the centre of the cell.
    const Vec2 at = follower->getPosition();
    const Point over = maze.pixelToCell(at);
    ASSERT_NE(at, maze.cellToPixel(over)) << "the chain is on its way between two cells";
    follower->detachChain();
    follower->requestRecage();
    EXPECT_TRUE(follower->isCaged());
    EXPECT_EQ(follower->getCell(), over);
    EXPECT_EQ(follower->getPosition(), maze.cellToPixel(over));
    ASSERT_NE(follower->getShape(), nullptr);
    EXPECT_EQ(follower->getShape()->getPosition(), maze.cellToPixel(over));
}

TEST(FollowerSwap, ACagedFollowerSwapsWithACagedNeighbourBehindAnOpenEdgeUniformly)
{
    const std::vector<std::string> maze = {
        "+-+-+-+",
        "|. N .|",
        "+ + + +",
        "|W X E|",
        "+ + + +",
        "|. S .|",
        "+-+-+-+",
    };
    std::map<char, int> picks;
    // Each seed gives a fresh room and a repeatable pick. An even choice among four neighbours
    // gives about 80 / 4 = 20 picks each; the limit of 8 leaves room for chance but catches a
    // direction that is strongly disfavoured or left out.
    for (uint32_t seed = 1; seed <= 80; ++seed) {
        engine::seedRandom(seed);
        ChainKit chain(maze);
        FollowWimbit* centre = chain.cage(chain.cellAt('X'));
        std::map<char, FollowWimbit*> around;
        for (char mark : { 'N', 'E', 'S', 'W' })
            around[mark] = chain.cage(chain.cellAt(mark));
        chain.run(0.2f);
        centre->swapWithNeighbour();
        ASSERT_TRUE(centre->isSwapping());
        int swapping = 0;
        for (const auto& [mark, follower] : around) {
            if (follower->isSwapping()) {
                ++picks[mark];
                ++swapping;
            }
        }
        ASSERT_EQ(swapping, 1);
        chain.run(0.5f);
        EXPECT_FALSE(centre->isSwapping());
        EXPECT_STREQ(stateOf(centre), "cage state");
        EXPECT_NE(centre->getCell(), chain.cellAt('X'));
    }
    for (char mark : { 'N', 'E', 'S', 'W' })
        EXPECT_GE(picks[mark], 8) << mark;
}

TEST(FollowerSwap, WallsOneWayEdgesAndBonusFollowersBlockTheSwap)
{
    // B has a wall to the west and a one-way edge to the east, so there is nobody to swap with. C
    // has the other side of that edge to the west and an extra life follower to the east, which is
    // ruled out by its type.
    ChainKit chain({
        "+-+-+-+-+",
        "|A|B>C D|",
        "+-+-+-+-+",
    });
    FollowWimbit* b = chain.cage(chain.cellAt('B'));
    chain.cage(chain.cellAt('A'));
    chain.cage(chain.cellAt('C'));
    FollowWimbit* d = chain.cage(chain.cellAt('D'), 0, game::CageType::ExtraLife);
    chain.run(0.2f);
    b->swapWithNeighbour();
    EXPECT_FALSE(b->isSwapping());
    ASSERT_NE(d, nullptr);
    chain.run(2.5f);
    FollowWimbit* c = nullptr;
    for (const auto& object : chain.room->getObjects())
        if (dynamic_cast<FollowWimbit*>(object.get()) && object->getCell() == chain.cellAt('C'))
            c = dynamic_cast<FollowWimbit*>(object.get());
    ASSERT_NE(c, nullptr);
    c->swapWithNeighbour();
    EXPECT_FALSE(c->isSwapping());
}

TEST(OneUpFollower, OneLifePerFollowerHoweverTouchedAndNoneOnExpiry)
{
    ChainKit chain(kLongCorridor);
    auto* collected
        = dynamic_cast<game::OneUpWimbit*>(chain.cage(chain.cellAt('A'), 4, game::CageType::ExtraLife));
    auto* expired
        = dynamic_cast<game::OneUpWimbit*>(chain.cage(chain.cellAt('C'), 4, game::CageType::ExtraLife));
    ASSERT_NE(collected, nullptr);
    ASSERT_NE(expired, nullptr);
    const auto lives = [&chain] { return chain.room->events.count("extraLife"); };
    // Four ways out in a row on the same follower, before a single frame has run, give one life in
    // total. The other follower is only triggered, fades out and gives none, so the count stays at
    // 1.
    collected->touchedByHero(chain.hero);
    collected->releaseFromCage(chain.hero);
    collected->touchedByHero(chain.hero);
    collected->trigger();
    EXPECT_TRUE(collected->isDead());
    EXPECT_EQ(lives(), 1);
    expired->trigger();
    EXPECT_TRUE(expired->isTriggered());
    chain.run(1.6f);
    EXPECT_TRUE(expired->isDead());
    EXPECT_EQ(lives(), 1);
    EXPECT_EQ(chain.hero->getFollower(), nullptr);
}

// However the follower is let out (the hero's touch, a release from the cage, the level's end), it gives one
// life at the first way out that rewards and nothing for any later one.
TEST(OneUpFollower, OnlyTheFirstWayOutCounts)
{
    enum Way { Touch, Release, Expire };
    // An expiry uses up the reward, so a later touch or release gives 0; after a release, an
    // expiry takes nothing back and the count stays 1.
    const struct {
        std::vector<Way> ways;
        int32_t lives;
    } cases[] = {
        { { Release, Release }, 1 },
        { { Release, Touch }, 1 },
        { { Touch, Touch }, 1 },
        { { Expire, Release }, 0 },
        { { Expire, Touch }, 0 },
        { { Release, Expire }, 1 },
    };
    for (const auto& c : cases) {
        ChainKit chain(kLongCorridor);
        auto* oneUp
            = dynamic_cast<game::OneUpWimbit*>(chain.cage(chain.cellAt('A'), 4, game::CageType::ExtraLife));
        ASSERT_NE(oneUp, nullptr);
        chain.run(3.0f);
        ASSERT_TRUE(oneUp->isSpawned());
        const int lives = chain.room->events.count("extraLife");
        for (Way way : c.ways) {
            if (way == Touch)
                oneUp->touchedByHero(chain.hero);
            else if (way == Release)
                oneUp->releaseFromCage(chain.hero);
            else
                oneUp->expire();
        }
        chain.run(1.6f);
        EXPECT_TRUE(oneUp->isDead());
        EXPECT_EQ(chain.room->events.count("extraLife"), lives + c.lives) << "first way " << c.ways.front() << ", then " << c.ways.back();
    }
}

TEST(OneUpFollower, TheCagedFollowerShowsItsLifePictureForHalfASecondEveryThreeAndAHalfToSixSeconds)
{
    ChainKit chain(kLongCorridor);
    auto* oneUp
        = dynamic_cast<game::OneUpWimbit*>(chain.cage(chain.cellAt('C'), 4, game::CageType::ExtraLife));
    ASSERT_NE(oneUp, nullptr);
    chain.run(0.1f);
    // Stepping frame by frame stops right after the spawn ends, so the first caged time is
    // measured from there. The limit of 200 frames, about 6.7 seconds, keeps a follower that fails
    // to spawn from looping for ever.
    for (int i = 0; i < 200 && !oneUp->isSpawned(); ++i)
        chain.run(kFrame);
    ASSERT_TRUE(oneUp->isSpawned());
    ASSERT_EQ(oneUp->getSelectedMode(), oneUp->getCageIndex()) << "the spawn ends on the cage picture";
    // The times at which the picture changes, over three shows.
    std::vector<float> changes;
    int32_t shown = oneUp->getSelectedMode();
    // Three shows last at most 3 x (6 + 0.5) = 19.5 seconds, so 20 seconds are enough for all six
    // changes.
    for (float t = 0.0f; t < 20.0f && changes.size() < 6; t += kFrame) {
        chain.run(kFrame);
        if (oneUp->getSelectedMode() != shown) {
            shown = oneUp->getSelectedMode();
            changes.push_back(t);
        }
    }
    ASSERT_EQ(changes.size(), 6u);
    for (size_t i = 0; i < changes.size(); i += 2) {
        // Even entries are the moments the life picture appears and odd ones those it goes, so for
        // i = 2 the caged time is changes[2] - changes[1]. The margins cover times sampled once a
        // frame.
        const float caged = changes[i] - (i == 0 ? 0.0f : changes[i - 1]);
        EXPECT_GE(caged, 3.5f - 2.0f * kFrame) << "show " << i / 2;
        EXPECT_LE(caged, 6.0f + 2.0f * kFrame) << "show " << i / 2;
        EXPECT_NEAR(changes[i + 1] - changes[i], 0.5f, 1.5f * kFrame) << "show " << i / 2;
    }
    EXPECT_EQ(oneUp->getSelectedMode(), oneUp->getCageIndex());
}

TEST(OneUpFollower, AnExpiringFollowerSwellsToTwiceItsSizeAndFadesOutInOneAndAHalfSeconds)
{
    ChainKit chain(kLongCorridor);
    auto* oneUp
        = dynamic_cast<game::OneUpWimbit*>(chain.cage(chain.cellAt('C'), 4, game::CageType::ExtraLife));
    ASSERT_NE(oneUp, nullptr);
    chain.run(3.0f);
    oneUp->expire();
    EXPECT_EQ(oneUp->getSelectedMode(), oneUp->getFollowIndex()) << "it shows the life it takes away";
    // The samples add up: after 0.5 of 1.5 seconds a third is done, giving scale 1 + 1/3 and alpha
    // 1 - 1/3; after 1.0 second it is two thirds. The last 0.55 takes the total to 1.55, just past
    // the end.
    const struct {
        float after;
        float scale;
        float alpha;
    } samples[] = { { 0.5f, 4.0f / 3.0f, 2.0f / 3.0f }, { 0.5f, 5.0f / 3.0f, 1.0f / 3.0f } };
    for (const auto& sample : samples) {
        chain.run(sample.after);
        ASSERT_FALSE(oneUp->isDead());
        EXPECT_NEAR(oneUp->getImage()->getScale().x, sample.scale, 0.03f);
        EXPECT_NEAR(oneUp->getImage()->getAlpha(), sample.alpha, 0.03f);
    }
    chain.run(0.55f);
    EXPECT_TRUE(oneUp->isDead());
}

TEST(BombFollower, TheCountdownNeverRestartsAndTheExplosionLosesAFollower)
{
    struct Case {
        const char* name;
        bool touch;
        float warning;
    };
    for (const Case& test : { Case { "touched", true, 0.9f }, Case { "released", false, 1.5f } }) {
        SCOPED_TRACE(test.name);
        ChainKit chain(kLongCorridor);
        auto* bomb = dynamic_cast<game::BombWimbit*>(chain.cage(chain.cellAt('C'), 1, game::CageType::Bomb));
        ASSERT_NE(bomb, nullptr);
        chain.run(2.5f);
        ASSERT_TRUE(bomb->isSpawned());
        if (test.touch)
            bomb->touchedByHero(chain.hero);
        else
            bomb->releaseFromCage(chain.hero);
        ASSERT_TRUE(bomb->isBreakingFree());
        auto* warning = dynamic_cast<game::BombBreakFreeState*>(bomb->currentState());
        ASSERT_NE(warning, nullptr);
        EXPECT_NEAR(warning->getCountdown(), test.warning, 1e-5f);
        chain.run(0.3f);
        // Three more triggers in the middle of the countdown: after 0.3 seconds a touched bomb
        // must still show 0.9 - 0.3 = 0.6 and not start again at 0.9.
        bomb->touchedByHero(chain.hero);
        bomb->releaseFromCage(chain.hero);
        bomb->trigger();
        EXPECT_NEAR(warning->getCountdown(), test.warning - 0.3f, 1e-3f);
        // The rest of the warning plus two frames, since time passes in whole frames and the
        // countdown may end slightly late.
        chain.run(test.warning - 0.3f + 2.0f * kFrame);
        EXPECT_TRUE(warning->hasExploded());
        EXPECT_TRUE(bomb->isDead());
        EXPECT_EQ(chain.room->events.count("shake 0.800000 2.000000"), 1);
        EXPECT_FALSE(chain.hero->hasDied());
    }
}

} // namespace

namespace {

using engine::Point;
using engine::Vec2;

// A chain head whose trail the test writes.
class TrailLeader : public game::Creature {
public:
    explicit TrailLeader(game::Level* owner)
        : Creature(owner)
    {
        m_shape = new game::CircleShape(1.0f);
    }
    void advance(engine::FrameEvent&) override { }
    game::FollowerColor getColor() const override { return game::FollowerColor::None; }
    bool requestFree(float, int32_t, int32_t) override { return false; }
};

// Both ends of the test's warp get id 1 and differ in their cell. The pointer is borrowed, as with
// the spawner: the room keeps the hole.
game::WarpHole* addHole(game::Level& play, const Point& cell, Direction emergeDir)
{
    engine::Ref<game::WarpHole> hole = new game::WarpHole(&play);
    play.addObject(hole.get());
    engine::AttributeSet params;
    params.setInt("id", 1);
    params.setInt("emergeDir", game::directionNumber(emergeDir));
    hole->readXml(params);
    hole->setCell(cell);
    return hole.get();
}

TEST(FollowerWarp, TheFollowerWaitsAtTheExitUntilItsLeaderHasMovedOnFarEnough)
{
    ChainKit chain({
        "+-+-+-+-+-+-+-+-+",
        "|. A . . . X . .|",
        "+-+-+-+-+-+-+-+-+",
    });
    test::PlayRoom& play = *chain.room;
    FollowWimbit* follower = chain.cage(chain.cellAt('A'));
    chain.run(0.2f);
    game::WarpHole* entry = addHole(play, chain.cellAt('A'), Direction::East);
    game::WarpHole* exit = addHole(play, chain.cellAt('X'), Direction::East);
    const Vec2 exitCentre = chain.room->centreOf('X');
    engine::Ref<TrailLeader> leader = new TrailLeader(&play);
    leader->appendFollower(follower);
    follower->setState(new game::FollowerFollowState(*follower, false));
    const Vec2 start = follower->getPosition();
    // Newest point first: the leader is already 20 pixels past the exit, while the oldest point
    // lies 10 pixels ahead of the follower. The follower is therefore still on the entry's side of
    // the jump.
    leader->trail() = { Vec2 { exitCentre.x + 20.0f, exitCentre.y }, Vec2 { start.x + 10.0f, start.y } };
    follower->warp(entry, exit);
    ASSERT_STREQ(stateOf(follower), "warp state");
    engine::FrameEvent frame;
    frame.elapsed = kFrame;
    // Updating the follower directly leaves the other objects and the collision phase out, so the
    // trail changes through this follower and the test alone.
    for (int i = 0; i < 30; ++i)
        follower->update(frame);
    // 20 pixels of trail beyond the exit: not yet more than 1.2 x 23.
    EXPECT_STREQ(stateOf(follower), "warp state");
    EXPECT_NE(follower->getPosition(), exitCentre);
    // Points are added at the front, as for a leader that moves on. The trail now runs 80 pixels
    // past the exit, more than 1.2 x 23 = 27.6, and a single update sets the follower on the exit.
    leader->trail().push_front(Vec2 { exitCentre.x + 40.0f, exitCentre.y });
    leader->trail().push_front(Vec2 { exitCentre.x + 80.0f, exitCentre.y });
    follower->update(frame);
    EXPECT_EQ(follower->getPosition(), exitCentre);
    EXPECT_EQ(follower->getCell(), chain.cellAt('X'));
    for (int i = 0; i < 30; ++i)
        follower->update(frame);
    EXPECT_STREQ(stateOf(follower), "follow state");
    leader->detachChain();
}

} // namespace
