/*
 * Drives a HeroWimbit through small text mazes frame by frame and checks where it stands, which
 * way it goes and how fast. One fixture runs the hero alone in a bare room level; the other uses a
 * played room whose collision phase can follow each update, which is how walking into a warp hole
 * is tested. Time advances just by the dt a test passes in, so expected cells and progress follow
 * from the step time of 0.375 seconds per cell at speed 1. Held keys live in the room's play
 * events, and the hero reads them when it chooses a step.
 */
#include "game/creatures/HeroWimbit.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/SimpleSoundDX.h"
#include "engine/audio/SoundDevice.h"
#include "engine/audio/SoundHandle.h"
#include "game/creatures/HeroStates.h"
#include "game/world/SilentSound.h"
#include "support/CaseName.h"
#include "support/PlayEventsRecorder.h"
#include "support/PlayRoom.h"
#include "support/RecordingGame.h"
#include "support/UiTestApp.h"

namespace {

using engine::Point;
using engine::Ref;
using game::Direction;
using game::HeroWimbit;

// The maze's directions, which the play's held keys are kept as.

// Frames of dt for the hero alone, with a collision phase after each when one is given.
template <typename Collide> void heroFrames(HeroWimbit& hero, int count, float dt, Collide collide)
{
    // One event serves all the frames, since dt does not change within a call. The collide
    // callback runs after the update, so a collision phase sees the hero where this frame has put
    // it.
    engine::FrameEvent frame;
    frame.elapsed = dt;
    for (int i = 0; i < count; ++i) {
        hero.update(frame);
        collide();
    }
}

// A hero on the maze's H cell of a room level in its move state, the play recorded, and frames of an eighth
// of a cell's time at speed 1.
class HeroWalk {
public:
    explicit HeroWalk(const std::vector<std::string>& maze)
        : room(new test::RoomLevel(maze))
    {
        // The recorder is told its hero before spawn is handed that recorder. The move state is
        // set after spawn, so the hero walks at once instead of going through its growth, which
        // SpawnsInvisibleThenGrowsAndSettles covers.
        hero = new HeroWimbit(room.get());
        room->addObject(hero.get());
        room->events.hero = hero.get();
        hero->spawn(&room->events, room->cellOf('H'));
        hero->setState(hero->getMoveState());
        // A spawned hero walks an empty step on its own cell first; after it, it stands at the centre.
        frames(1, 1.0f);
    }

    void frames(int count, float dt) { heroFrames(*hero, count, dt, [] { }); }
    // A frame of no time: the standing hero picks its step from the held keys.
    void settle() { frames(1, 0.0f); }
    // The direction held last, as the play keeps its keys.
    void hold(Direction direction) { room->events.heldDirections.push_back(direction); }

    // Declaration order matters here: the application and the game exist before the room and the
    // hero are built, and outlast them, because members are destroyed in reverse.
    test::UiTestApp app;
    test::RecordingGame game;
    Ref<test::RoomLevel> room;
    Ref<HeroWimbit> hero;
};

// The same hero in a played room, for the rules the play plays with the hero: the collision phase that finds
// a warp hole, the zapper, the keys held.
class HeroPlay {
public:
    explicit HeroPlay(const std::vector<std::string>& maze)
        : room(new test::PlayRoom(maze))
    {
        hero = room->bringInHero(room->cellOf('H'));
        frames(1, 1.0f);
    }

    // Without collide the hero passes over holes untouched, so a test has to ask for the collision
    // phase in the frames where it should count.
    void frames(int count, float dt, bool collide = false)
    {
        heroFrames(*hero, count, dt, [&] {
            if (collide)
                room->meet();
        });
    }
    void settle() { frames(1, 0.0f); }

    test::UiTestApp app;
    test::RecordingGame game;
    Ref<test::PlayRoom> room;
    // A plain pointer from bringInHero, where HeroWalk holds a Ref: this fixture keeps no
    // reference to the hero of its own.
    HeroWimbit* hero = nullptr;
};

// Four cells in a row, (0,0) to (3,0), open to each other and walled all round, with the hero
// starting at the west end.
const std::vector<std::string> kCorridor = {
    "+-+-+-+-+",
    "|H . . .|",
    "+-+-+-+-+",
};

TEST(HeroWalk, OneCellEveryThreeEighthsOfASecond)
{
    // Three frames of 0.125 make 0.375 seconds, exactly one cell, so the hero is on cell 1 after
    // three frames and on cell 2 after six.
    HeroWalk walk(kCorridor);
    walk.hold(Direction::East);
    // The zero-time frame turns the held key into a direction without using up any of the step,
    // which keeps the frame counts below exact.
    walk.settle();
    EXPECT_EQ(walk.hero->getDirection(), Direction::East);
    walk.frames(3, 0.125f);
    EXPECT_EQ(walk.hero->getCell(), (Point { 1, 0 }));
    walk.frames(3, 0.125f);
    EXPECT_EQ(walk.hero->getCell(), (Point { 2, 0 }));
    EXPECT_FLOAT_EQ(walk.hero->getSecondsPerCell(), 0.375f);
    EXPECT_LE(walk.hero->getTrailLength(), 23.0f);
}

TEST(HeroWalk, ALongFrameStopsAtTheNextCentreAndKeepsTheLeftover)
{
    HeroWalk walk(kCorridor);
    walk.hold(Direction::East);
    walk.settle();
    // Half a second is 0.5 / 0.375 = 1.333 steps: the first ends at cell 1 and the remaining 0.333
    // becomes progress in the next.
    walk.frames(1, 0.5f);
    EXPECT_EQ(walk.hero->getCell(), (Point { 1, 0 }));
    EXPECT_NEAR(walk.hero->getProgress(), 0.5f / 0.375f - 1.0f, 1e-4f);
}

TEST(HeroWalk, TheNewestHeldKeyWinsWhereItLeads)
{
    // The hero starts at (0,2), at the bottom of a shaft whose east side is walled at (0,2) and
    // (0,1). East is the newer key but leads nowhere until (0,0), so North carries the hero up two
    // cells first.
    HeroWalk walk({
        "+-+-+-+",
        "|. . .|",
        "+ +-+-+",
        "|.|. .|",
        "+ +-+-+",
        "|H|. .|",
        "+-+-+-+",
    });
    walk.hold(Direction::North);
    walk.hold(Direction::East);
    walk.settle();
    walk.frames(3, 0.125f);
    EXPECT_EQ(walk.hero->getCell(), (Point { 0, 1 }));
    walk.frames(3, 0.125f);
    EXPECT_EQ(walk.hero->getCell(), (Point { 0, 0 }));
    // On reaching (0,0) the newer key finds an open edge, and the direction has already changed in
    // the frame that arrived there.
    EXPECT_EQ(walk.hero->getDirection(), Direction::East);
    walk.frames(3, 0.125f);
    EXPECT_EQ(walk.hero->getCell(), (Point { 1, 0 }));
}

// A spawned hero starts with progress 0 on a step from its cell to itself, and takes a held key once it has
// walked that step.
TEST(HeroWalk, ASpawnedHeroWalksAnEmptyStepBeforeItTakesTheHeldKey)
{
    // Built by hand because the HeroWalk constructor already spends the empty step with its
    // one-second frame, and that step is what this test looks at.
    Ref<test::RoomLevel> room = new test::RoomLevel(kCorridor);
    Ref<HeroWimbit> hero = new HeroWimbit(room.get());
    room->addObject(hero.get());
    hero->spawn(&room->events, room->cellOf('H'));
    EXPECT_FLOAT_EQ(hero->getProgress(), 0.0f);
    hero->setState(hero->getMoveState());
    room->events.heldDirections.push_back(Direction::East);
    engine::FrameEvent frame;
    frame.elapsed = 0.125f;
    hero->update(frame);
    EXPECT_EQ(hero->getDirection(), Direction::None) << "still on its empty step";
    EXPECT_NEAR(hero->getProgress(), 0.125f / 0.375f, 1e-4f);
    EXPECT_EQ(hero->getCell(), (Point { 0, 0 }));
    // The empty step takes 0.375 seconds as well: 0.125 + 0.3 = 0.425 ends it, the held key is
    // taken, and the 0.05 left over starts the step east. The next 0.375 then brings the hero past
    // the centre of cell 1.
    frame.elapsed = 0.3f;
    hero->update(frame);
    EXPECT_EQ(hero->getDirection(), Direction::East) << "the held key taken at the cell's centre";
    EXPECT_EQ(hero->getCell(), (Point { 0, 0 }));
    frame.elapsed = 0.375f;
    hero->update(frame);
    EXPECT_EQ(hero->getCell(), (Point { 1, 0 }));
}

TEST(HeroWalk, AFrameOfManyCellsCarriesAtMostOneCellIntoTheNextStep)
{
    HeroWalk walk(kCorridor);
    walk.hold(Direction::East);
    walk.settle();
    const engine::Vec2 start = walk.hero->getPosition();
    // Two seconds would be 5.33 steps. One step is finished, and what is carried over is cut to a
    // single cell, so a long stall cannot send the hero through several cells without choosing a
    // way at their centres.
    walk.frames(1, 2.0f);
    EXPECT_EQ(walk.hero->getCell(), (Point { 1, 0 }));
    // Progress 1 means the second step is fully walked but not yet closed: getCell still gives its
    // starting cell (1,0), while the position is already on the centre of (2,0), two cells from
    // the start.
    EXPECT_FLOAT_EQ(walk.hero->getProgress(), 1.0f);
    const float cell = static_cast<float>(walk.room->getMaze()->getCellSize());
    EXPECT_FLOAT_EQ(walk.hero->getPosition().x, start.x + 2.0f * cell) << "the next centre, not beyond";
}

// The held keys in the order they were pressed, and the way the hero leaves the corner cell: the newest key
// wins where it leads, an older one where it does not.
TEST(HeroWalk, TheNewestHeldKeyThatLeadsSomewhereChoosesTheStep)
{
    const struct {
        std::vector<Direction> keys;
        Direction direction;
    } cases[] = {
        { { Direction::North, Direction::East }, Direction::East },
        { { Direction::East, Direction::North }, Direction::North },
        { { Direction::North, Direction::West }, Direction::North },
        { { Direction::East, Direction::South }, Direction::East },
        { { Direction::West, Direction::South }, Direction::None },
    };
    for (const auto& c : cases) {
        // The hero stands in the bottom left corner at (0,1), with open edges to the north and the
        // east and walls to the west and south. So East then South falls back to East, and West
        // then South leaves no step at all. A new walk per case keeps the keys of one from
        // reaching the next.
        HeroWalk walk({
            "+-+-+",
            "|. .|",
            "+ + +",
            "|H .|",
            "+-+-+",
        });
        for (const Direction key : c.keys)
            walk.hold(key);
        walk.settle();
        EXPECT_EQ(walk.hero->getDirection(), c.direction)
            << "keys " << game::directionName(c.keys.front()) << ", " << game::directionName(c.keys.back());
    }
}

TEST(HeroWalk, DocStepsAFifthFaster)
{
    // The fifth is on the speed, not on the time: 0.375 / 1.2 = 0.3125, and a dash halves that to
    // 0.15625. The name is matched with its case, so "doc" walks at the normal pace.
    const struct {
        const char* hero;
        bool dash;
        float secondsPerCell;
    } cases[] = {
        { "Derad", false, 0.375f },
        { "Doc", false, 0.3125f },
        { "Doc", true, 0.15625f },
        { "doc", false, 0.375f },
    };
    for (const auto& c : cases) {
        HeroWalk walk(kCorridor);
        // The fixture's constructor has spawned the hero before the name could be set, so it is
        // spawned again under the new name and put back into its move state.
        walk.game.heroName = c.hero;
        walk.hero->spawn(&walk.room->events, walk.room->cellOf('H'));
        walk.hero->setState(walk.hero->getMoveState());
        if (c.dash)
            walk.hero->dash();
        walk.frames(1, 0.01f);
        EXPECT_FLOAT_EQ(walk.hero->getSecondsPerCell(), c.secondsPerCell) << c.hero << (c.dash ? " dashing" : "");
    }
}

TEST(HeroWalk, TheOppositeKeyTurnsAroundMidCell)
{
    HeroWalk walk(kCorridor);
    walk.hold(Direction::East);
    walk.settle();
    // 0.1125 / 0.375 = 0.3 of the way from cell 0 to cell 1.
    walk.frames(1, 0.1125f);
    EXPECT_NEAR(walk.hero->getProgress(), 0.3f, 1e-4f);
    const float turnX = walk.hero->getPosition().x;
    walk.hold(Direction::West);
    walk.frames(1, 0.0f);
    // Turning swaps the two ends of the step, so 0.3 walked becomes 1 - 0.3 = 0.7 and the hero
    // stays where it is. Another 0.1125 seconds adds the missing 0.3 and brings it back to cell 0.
    EXPECT_NEAR(walk.hero->getProgress(), 0.7f, 1e-4f);
    EXPECT_EQ(walk.hero->getDirection(), Direction::West);
    EXPECT_EQ(walk.hero->getNextCell(), (Point { 0, 0 }));
    // The turning point is kept as the second trail entry, so the trail bends where the hero
    // turned. The size is asserted first because the next line indexes it.
    ASSERT_GE(walk.hero->trail().size(), 2u);
    EXPECT_FLOAT_EQ(walk.hero->trail()[1].x, turnX);
    walk.frames(1, 0.1125f);
    EXPECT_EQ(walk.hero->getCell(), (Point { 0, 0 }));
}

TEST(HeroWalk, ASecretWallIsRevealedAndCrossedInOneStep)
{
    HeroWalk walk({
        "+-+-+-+",
        "|Hs. .|",
        "+-+-+-+",
    });
    game::Maze* maze = walk.room->getMaze();
    walk.hold(Direction::East);
    walk.settle();
    // Choosing the step is enough to reveal the wall: no time has passed since the key was held,
    // yet the edge has changed its type and the step beyond it is taken.
    EXPECT_EQ(maze->getEdgeType(Point { 0, 0 }, Point { 1, 0 }), game::EdgeType::RevealedSecret);
    EXPECT_EQ(walk.hero->getNextCell(), (Point { 1, 0 }));
    walk.frames(3, 0.125f);
    EXPECT_EQ(walk.hero->getCell(), (Point { 1, 0 }));
}

TEST(HeroWalk, WallsAndOneWayEdgesStopTheHero)
{
    HeroWalk walk({
        "+-+-+-+",
        "|. H|.|",
        "+-+-+-+",
    });
    walk.hold(Direction::East);
    walk.settle();
    // Six frames are time for two cells, so a hero that could pass the wall east of (1,0) would
    // have left its cell.
    walk.frames(6, 0.125f);
    EXPECT_EQ(walk.hero->getCell(), (Point { 1, 0 }));
    EXPECT_EQ(walk.hero->getDirection(), Direction::None);
}

TEST(HeroWalk, AWarpHoleCarriesTheHeroToItsPartner)
{
    HeroPlay walk({
        "+-+-+-+",
        "|H . .|",
        "+ + + +",
        "|. . .|",
        "+-+-+-+",
    });
    test::PlayRoom& play = *walk.room;
    Ref<game::WarpHole> in = new game::WarpHole(&play);
    Ref<game::WarpHole> out = new game::WarpHole(&play);
    for (game::WarpHole* hole : { in.get(), out.get() }) {
        play.addObject(hole);
        // Both holes get the same id, 4, and nothing else in this test names one as the partner of
        // the other. The later warp tests skip this and hand both holes to warp directly.
        engine::AttributeSet params;
        params.setInt("id", 4);
        params.setInt("emergeDir", 3);
        hole->readXml(params);
    }
    in->setCell(Point { 1, 0 });
    out->setCell(Point { 2, 1 });
    in->setLevel(&play);
    out->setLevel(&play);
    play.events.heldDirections = { Direction::East };
    walk.settle();
    // Collisions are on so that the hole can catch the hero. The limit of 12 frames, time for four
    // cells, makes a missed hole fail the assertion below instead of looping for ever.
    for (int i = 0; i < 12 && std::string(walk.hero->currentState()->getName()) != "HeroWarpState"; ++i)
        walk.frames(1, 0.125f, true);
    ASSERT_STREQ(walk.hero->currentState()->getName(), "HeroWarpState");
    // With East still held, the hero could walk on after coming out, and the final cell would no
    // longer show where the warp had put it.
    play.events.heldDirections.clear();
    for (int i = 0; i < 40 && std::string(walk.hero->currentState()->getName()) == "HeroWarpState"; ++i)
        walk.frames(1, 1.0f / 30.0f);
    EXPECT_STREQ(walk.hero->currentState()->getName(), "HeroMoveState");
    // The far hole is at (2,1), but the warp ends on the neighbouring cell (1,1): emerging
    // includes the way out of the hole.
    EXPECT_EQ(walk.hero->getCell(), (Point { 1, 1 }));
}

// Two holes of the room, taken from one cell to the other.
struct WarpPair {
    WarpPair(test::PlayRoom& play, const Point& from, const Point& to)
        : in(new game::WarpHole(&play))
        , out(new game::WarpHole(&play))
    {
        // Each hole gets its cell before setLevel. No attributes are read, since the tests using
        // this pair pass both holes to warp themselves.
        for (auto [hole, cell] : { std::pair { in.get(), from }, std::pair { out.get(), to } }) {
            play.addObject(hole);
            hole->setCell(cell);
            hole->setLevel(&play);
        }
    }

    Ref<game::WarpHole> in;
    Ref<game::WarpHole> out;
};

// The creature theme's warp sounds on the offline mixer, one voice each; the level lets go of the theme
// before the mixer goes.
struct WarpSounds {
    explicit WarpSounds(game::Level& level)
        : level(level)
    {
        // Each name needs a source in the mixer and an entry in the theme that refers to it; the
        // handles the tests watch are then looked up by the same name.
        for (const char* name : { "warpEnter", "warpExit" }) {
            system->addSource(name, std::make_unique<test::SilentSource>());
            theme->addSound(name, std::string(name) + ".ogg", 1, 1.0f, 1.0f, 0);
        }
        level.setCreatureTheme(theme.get());
        enter = theme->getSound("warpEnter");
        exit = theme->getSound("warpExit");
    }
    ~WarpSounds()
    {
        // The level was made before this object and outlives it, so its hold on the theme has to
        // be released here.
        level.setCreatureTheme(nullptr);
        theme = nullptr;
    }

    game::Level& level;
    // Declared before the theme, so the mixer is built first and destroyed last.
    std::unique_ptr<engine::SimpleSoundDX> system { engine::createSimpleSoundDX(
        nullptr, os::SoundDevice::createOffline()) };
    Ref<game::Theme> theme = new game::Theme;
    engine::SoundHandle* enter = nullptr;
    engine::SoundHandle* exit = nullptr;
};

// Shrunk into the hole, the hero waits unseen at the exit for a fifth of a second; only then does the exit
// sound play and the hero grow out of the far hole.
TEST(HeroWarp, PausesUnseenAtTheExitThenPlaysTheExitSoundAndEmerges)
{
    HeroPlay walk(kCorridor);
    test::PlayRoom& play = *walk.room;
    WarpSounds sounds(play);
    ASSERT_NE(sounds.enter, nullptr);
    ASSERT_NE(sounds.exit, nullptr);
    const WarpPair holes(play, Point { 0, 0 }, Point { 3, 0 });
    walk.hero->warp(holes.in.get(), holes.out.get());
    EXPECT_TRUE(sounds.enter->isPlaying());
    // A sixteenth of a second is exact in binary, so t adds up without rounding and the limits
    // below can be tight.
    const float dt = 0.0625f;
    float t = 0.0f;
    // Runs until the hero is moved to the far cell, checking before each frame that the exit sound
    // has not started early. Both loops share t, so together they stop after 2 seconds at the
    // latest.
    for (; t < 2.0f && walk.hero->getCell() != (Point { 3, 0 }); t += dt) {
        EXPECT_FALSE(sounds.exit->isPlaying()) << "at " << t;
        walk.frames(1, dt);
    }
    ASSERT_EQ(walk.hero->getCell(), (Point { 3, 0 }));
    const float arrived = t;
    for (; t < 2.0f && !sounds.exit->isPlaying(); t += dt) {
        EXPECT_EQ(walk.hero->getProgress(), 0.0f) << "at " << t;
        EXPECT_EQ(walk.hero->getImage()->getScale().x, 0.0f) << "at " << t;
        walk.frames(1, dt);
    }
    ASSERT_TRUE(sounds.exit->isPlaying());
    // 0.2 / 0.0625 = 3.2, so the pause ends in the fourth frame, at 0.25 seconds. Three frames
    // would be too short, and five, 0.3125, would exceed the upper limit of 0.2625.
    EXPECT_GE(t - arrived, 0.2f);
    EXPECT_LE(t - arrived, 0.2f + dt);
    EXPECT_STREQ(walk.hero->currentState()->getName(), "HeroWarpState");
    // The sound starts while the hero still has no size; growth shows one frame later.
    walk.frames(1, dt);
    EXPECT_GT(walk.hero->getProgress(), 0.0f);
    EXPECT_GT(walk.hero->getImage()->getScale().x, 0.0f);
}

TEST(HeroWalk, ADashDoublesTheSpeedForItsTime)
{
    HeroWalk walk(kCorridor);
    walk.hero->dash();
    EXPECT_FLOAT_EQ(walk.hero->getSpeedFactor(), 2.0f);
    // One dash has been spent, and four are left.
    EXPECT_EQ(walk.hero->getDashCharges(), 4);
    walk.frames(1, 0.1f);
    // 0.375 / 2 = 0.1875 while the dash runs. After 0.4 seconds in all it is over and the factor
    // is back to 1.
    EXPECT_FLOAT_EQ(walk.hero->getSecondsPerCell(), 0.1875f);
    walk.frames(3, 0.1f);
    EXPECT_FLOAT_EQ(walk.hero->getSpeedFactor(), 1.0f);
}

// The play's speed, and the seconds a zapper of ten seconds should then have.
struct ZapperCase {
    float speed;
    float timeLeft;
};

class HeroZapper : public ::testing::TestWithParam<ZapperCase> { };

TEST_P(HeroZapper, LastsTenSecondsOverTheSpeed)
{
    HeroPlay walk(kCorridor);
    // Set before the zapper starts, because the start divides the duration by the speed: 10 / 2 =
    // 5.
    walk.room->events.speed = GetParam().speed;
    walk.hero->startZapper(10.0f);
    auto* zapper = dynamic_cast<game::HeroZapperState*>(walk.hero->currentState());
    ASSERT_NE(zapper, nullptr);
    EXPECT_FLOAT_EQ(zapper->getTimeLeft(), GetParam().timeLeft);
    EXPECT_FALSE(walk.hero->isVulnerable());
    // Trapping a hero with a running zapper leaves it in the very same state object.
    walk.hero->trap();
    EXPECT_EQ(walk.hero->currentState(), zapper);
    // A second start renews the running state rather than making a new one, and sets the full ten
    // seconds undivided: at speed 2 the time goes from 5 to 10.
    walk.hero->startZapper(10.0f);
    EXPECT_FLOAT_EQ(zapper->getTimeLeft(), 10.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, HeroZapper, ::testing::Values(ZapperCase { 1.0f, 10.0f }, ZapperCase { 2.0f, 5.0f }),
    [](const ::testing::TestParamInfo<ZapperCase>& info) {
        // Test names may hold only letters and digits here, so the cast drops the decimal point
        // that to_string would write for a float. Speeds with the same whole part would collide.
        return "Speed" + std::to_string(static_cast<int>(info.param.speed));
    });

TEST(HeroZapperWarp, ARunningZapperGoesOnAfterTheHoleWithTheTimeItHad)
{
    HeroPlay walk(kCorridor);
    test::PlayRoom& play = *walk.room;
    play.events.speed = 2.0f;
    walk.hero->startZapper(10.0f);
    // Thirty frames of 0.1 use three of the five seconds. The warp starts after that, so the time
    // to be kept differs from a fresh zapper's.
    walk.frames(30, 0.1f);
    const WarpPair holes(play, Point { 0, 0 }, Point { 3, 0 });
    walk.hero->warp(holes.in.get(), holes.out.get());
    walk.frames(1, 0.0f);
    ASSERT_STREQ(walk.hero->currentState()->getName(), "HeroWarpState");
    for (int i = 0; i < 40 && std::string(walk.hero->currentState()->getName()) == "HeroWarpState"; ++i)
        walk.frames(1, 0.05f);
    auto* zapper = dynamic_cast<game::HeroZapperState*>(walk.hero->currentState());
    ASSERT_NE(zapper, nullptr);
    // Five seconds at speed 2, three of them used: the hole neither spends nor divides the rest.
    EXPECT_NEAR(zapper->getTimeLeft(), 2.0f, 1e-3f);
    EXPECT_EQ(play.events.count("endZapper"), 0) << "the hole does not end the zapper";
}

TEST(HeroWimbit, ZapScoreDoublesUpToEightThousand)
{
    HeroWalk walk(kCorridor);
    // The first call gives the base of 500 and later ones double it; the sixth would be 16000 but
    // stays at 8000.
    std::vector<int32_t> scores;
    for (int i = 0; i < 6; ++i)
        scores.push_back(walk.hero->doubleZapScore());
    EXPECT_EQ(scores, (std::vector<int32_t> { 500, 1000, 2000, 4000, 8000, 8000 }));
}

TEST(HeroWimbit, SpawnsInvisibleThenGrowsAndSettles)
{
    HeroWalk walk(kCorridor);
    // Spawned again without the move state being set, so the hero goes through its own appearance.
    // It is still unfinished and invulnerable after 1.5 seconds, and done by 2.3.
    walk.hero->spawn(&walk.room->events, Point { 0, 0 });
    walk.frames(15, 0.1f);
    EXPECT_FALSE(walk.hero->isSpawned());
    EXPECT_FALSE(walk.hero->isVulnerable());
    walk.frames(8, 0.1f);
    EXPECT_TRUE(walk.hero->isSpawned());
}

} // namespace
