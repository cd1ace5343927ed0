/*
 * Tests the retro rules of play: runs of freed followers and their scores, the speed and its cap,
 * the medal thresholds, and the start of a level. A recording controller takes the place of the
 * plain one in the play kit; it notes splats and chimes and then, for splats, lets the real code
 * run. Followers, monsters and controller share the kit's one log, so the order of its entries is
 * the order of the calls. Rule tests call the controller directly or feed it frames, while the
 * start tests run the kit through its states with followers from an installed maker.
 */
#include "game/play/RetroController.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "engine/os/VirtualKeys.h"
#include "game/play/PlayStates.h"
#include "game/world/CageSpawner.h"
#include "game/world/DeviceKit.h"
#include "support/CaseName.h"
#include "support/ColourIndex.h"
#include "support/PlayKit.h"

namespace {

using engine::Ref;
using engine::Vec2;
using test::PlayKit;
using test::StandInFollower;

// A follower that the retro controller can free: only while caged; it notes every offer. It comes out of
// its cage after a number of updates and notes how it was started.
class RetroFollower : public StandInFollower {
public:
    using StandInFollower::StandInFollower;

    // The offer is noted before the cage is looked at, so a refused offer appears in the log too.
    // A successful one opens the cage, and so a second offer to the same follower is refused.
    bool retroFree(int32_t runValue) override
    {
        note("retroFree " + std::to_string(runValue));
        if (!caged)
            return false;
        caged = false;
        freed = true;
        return true;
    }
    // to_string writes six decimals; the first four characters keep two of them, so a speed of 0.5
    // is noted as 0.50.
    void startSpawn(game::PlayEvents*, game::GridObject*, float speed, float spawnTime) override
    {
        note("spawn speed " + std::to_string(speed).substr(0, 4) + " time " + std::to_string(spawnTime).substr(0, 4));
    }
    void update(engine::FrameEvent&) override { ++updates; }
    // With the default of 0 the follower counts as out before its first update; the start tests
    // set 2, so it takes two.
    bool isSpawned() const override { return updates >= spawnUpdates; }

    int updates = 0;
    int spawnUpdates = 0;
};

// A monster that needs a few updates to come out of its spawner.
class SlowMonster : public test::StandInMonster {
public:
    using StandInMonster::StandInMonster;

    void spawnAt(game::PlayEvents*, game::GridObject*, bool intro) override
    {
        note(intro ? "spawn intro" : "spawn");
    }
    // Each update leaves a note, so the log shows how long the controller waited on this monster
    // before it made the next.
    void update(engine::FrameEvent&) override
    {
        ++updates;
        note("update");
    }
    // True from the third update on, which is why three update notes follow each spawn note in the
    // start test.
    bool hasSpawned() const override { return updates >= 3; }

    int updates = 0;
};

// The retro controller with its chime and splats written down, and monsters it makes itself for every
// spawner except those naming "NoSuchZoog", which go to the object factory as in the game.
class RecordingRetro : public game::RetroController {
public:
    explicit RecordingRetro(game::GameScreen* screen)
        : RetroController(screen)
    {
    }

    // Notes the points and the colour, then calls the real method, which adds the score; without
    // that call the score checks would find nothing.
    void showScoreSplat(int32_t points, const Vec2& point, game::FollowerColor color) override
    {
        splats.push_back(points);
        splatColors.push_back(game::followerColorIndex(color));
        RetroController::showScoreSplat(points, point, color);
    }

    // A spawner that is no monster source also gets a SlowMonster, as the cast then gives null.
    // Names count up from m0 in the order of making. The local Ref ends with this method, so the
    // pointer returned relies on the controller keeping the monster it was given.
    game::GridObject* spawnMonster(game::GridObject* spawner) override
    {
        auto* source = dynamic_cast<game::MonsterSource*>(spawner);
        if (source && source->getAiClass() == "NoSuchZoog")
            return RetroController::spawnMonster(spawner);
        Ref<SlowMonster> monster = new SlowMonster(this, log, "m" + std::to_string(made++), Vec2 { 0, 0 });
        addObject(monster.get());
        monster->spawnAt(this, spawner, true);
        return monster.get();
    }

    std::vector<int32_t> splats;
    std::vector<int32_t> splatColors;
    std::vector<float> pitches;
    // Empty until the fixture's constructor hands over the kit's log, which has to happen before a
    // monster is made.
    test::CallLog log;
    int made = 0;

protected:
    // Takes the place of the chime, so a test can read its pitch.
    void playRunChime(float pitch) override { pitches.push_back(pitch); }
};

// A plain function, as the kit takes its address to make the controller.
game::PlayController* makeRetro(game::GameScreen* screen)
{
    return new RecordingRetro(screen);
}

// Installs a follower maker for the test and puts the earlier one back.
class FollowerMakerScope {
public:
    // The earlier maker is read in the initialiser, before the body replaces it; the other way
    // round the destructor would put the test's own maker back.
    explicit FollowerMakerScope(game::FollowerMaker maker)
        : m_previous(game::getFollowerMaker())
    {
        game::setFollowerMaker(maker);
    }
    ~FollowerMakerScope() { game::setFollowerMaker(m_previous); }

private:
    game::FollowerMaker m_previous;
};

class RetroPlay : public ::testing::Test {
protected:
    // The kit is a member and so already built here, with its controller in place.
    RetroPlay() { retro().log = kit.log; }

    // The cast holds because the kit below is given makeRetro, which makes nothing but a
    // RecordingRetro.
    RecordingRetro& retro() { return static_cast<RecordingRetro&>(kit.controller()); }

    // Adds a caged follower of the colour with the given index. The pointer stays good only as
    // long as the controller keeps the follower, since the local Ref ends here.
    RetroFollower* caged(int32_t color, const std::string& name = "f")
    {
        Ref<RetroFollower> follower = new RetroFollower(&retro(), kit.log, name, Vec2 { 0, 0 });
        follower->color = test::colourAt(color);
        follower->caged = true;
        retro().addObject(follower.get());
        return follower.get();
    }

    // Feeds frames to the controller itself, not through the kit. The small margin in the loop
    // keeps a rounded sum that falls just short of the time from adding a frame: 1 s at 0.1 s
    // gives ten.
    void frames(float seconds, float dt = 0.1f)
    {
        engine::FrameEvent frame;
        frame.elapsed = dt;
        for (float t = 0.0f; t < seconds - 1e-4f; t += dt)
            retro().onFrame(frame);
    }

    bool isIn(const char* state) { return std::string(kit.stateName()) == state; }

    PlayKit kit { test::kDeviceRoom, &makeRetro };
};

// One run of frees and what it has to leave behind. Points holds one entry for each colour freed,
// in the same order; the last three fields are the run still open and the best chain with its
// colour.
struct RunCase {
    const char* name;
    std::vector<int32_t> colors;
    std::vector<int32_t> points;
    float lastPitch;
    int32_t runCount;
    int32_t bestChain;
    int32_t bestColor;
};

class RunScoring : public RetroPlay, public ::testing::WithParamInterface<RunCase> { };

// Frees one caged follower after another with no time passing between them, so a run can end only
// by a change of colour.
TEST_P(RunScoring, EachFreedFollowerScoresItsPlaceInTheRun)
{
    const RunCase& c = GetParam();
    for (int32_t color : c.colors)
        retro().onHeroMeetsFollower(caged(color));
    EXPECT_EQ(retro().splats, c.points);
    EXPECT_EQ(retro().splatColors, c.colors);
    ASSERT_EQ(retro().pitches.size(), c.colors.size());
    EXPECT_FLOAT_EQ(retro().pitches.back(), c.lastPitch);
    EXPECT_EQ(retro().getRunCount(), c.runCount);
    // The run's points are those of its latest free, not their sum; the sum is checked against the
    // level score below.
    EXPECT_EQ(retro().getRunPoints(), c.points.back());
    EXPECT_EQ(game::followerColorIndex(retro().getLastColor()), c.colors.back());
    EXPECT_EQ(retro().getPlayerState()->getBestChain(), c.bestChain);
    EXPECT_EQ(game::followerColorIndex(retro().getPlayerState()->getBestChainColor()), c.bestColor);
    // For the case longerRunIsRecorded this is 10 + 10 + 20 + 30 = 70.
    int32_t total = 0;
    for (int32_t p : c.points)
        total += p;
    EXPECT_EQ(retro().getPlayerState()->getLevelScore(), total);
}

// A free scores 10 times its place in the run, up to 120, and the chime's pitch is 1 + points /
// 120: 30 points give 1.25, 120 give 2. The run goes on counting past the cap, to 14 in the last
// case. In otherColourRestarts two colours reach a chain of 2 and the first one keeps the record.
INSTANTIATE_TEST_SUITE_P(Cases, RunScoring,
    ::testing::Values(RunCase { "one", { 2 }, { 10 }, 1.0f + 10.0f / 120.0f, 1, 1, 2 },
        RunCase { "sameColour", { 0, 0, 0 }, { 10, 20, 30 }, 1.25f, 3, 3, 0 },
        RunCase { "otherColourRestarts", { 0, 0, 1, 1, 0 }, { 10, 20, 10, 20, 10 }, 1.0f + 10.0f / 120.0f, 1, 2, 0 },
        RunCase { "longerRunIsRecorded", { 3, 1, 1, 1 }, { 10, 10, 20, 30 }, 1.25f, 3, 3, 1 },
        RunCase { "twelfthAndLaterAtTheCap", std::vector<int32_t>(14, 1),
            { 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 120, 120 }, 2.0f, 14, 14, 1 }),
    [](const ::testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

// Offers four things in turn: a caged follower, a loose one, a monster and null. Only the first
// may score, and the last two must not be asked at all.
TEST_F(RetroPlay, OnlyACagedFollowerIsFreedAndScored)
{
    retro().onHeroMeetsFollower(caged(0));
    RetroFollower* loose = caged(0, "loose");
    loose->caged = false;
    retro().onHeroMeetsFollower(loose);
    Ref<test::StandInMonster> monster = new test::StandInMonster(&retro(), kit.log, "m", Vec2 { 0, 0 });
    retro().onHeroMeetsFollower(monster.get());
    retro().onHeroMeetsFollower(nullptr);
    // The loose follower was offered the second place of the run and refused it: nothing changed.
    EXPECT_EQ(*kit.log, (std::vector<std::string> { "f:retroFree 1", "loose:retroFree 2" }));
    EXPECT_EQ(retro().splats, (std::vector<int32_t> { 10 }));
    EXPECT_EQ(retro().pitches.size(), 1u);
    EXPECT_EQ(retro().getRunCount(), 1);
}

TEST_F(RetroPlay, TheRunEndsItsTimeAfterTheLastFreeAndTheTimeShrinksWithTheSpeed)
{
    for (float factor : { 1.0f, 2.0f }) {
        SCOPED_TRACE(factor);
        retro().setSpeed(factor);
        // The time of a run is 8.5 s divided by the speed, so 4.25 s at factor 2.
        const float runTime = 8.5f / factor;
        retro().onHeroMeetsFollower(caged(1));
        retro().onHeroMeetsFollower(caged(1));
        EXPECT_FLOAT_EQ(retro().getRunTimer(), runTime);
        // Stops just short of the end. The third free then still counts as part of the run and
        // scores 30, and it starts the time afresh, so the next wait has to cover the full time
        // again.
        frames(runTime - 0.2f);
        EXPECT_EQ(retro().getRunCount(), 2) << "still running";
        retro().onHeroMeetsFollower(caged(1));
        EXPECT_EQ(retro().splats.back(), 30);
        frames(runTime + 0.1f);
        EXPECT_EQ(retro().getRunCount(), 0);
        // The timer does not stop at zero when the run ends but is filled again, less the frame or
        // so that has passed since.
        EXPECT_GT(retro().getRunTimer(), runTime - 0.25f) << "the timer starts again";
        // The colour is remembered, the run is not: the next one starts at 10.
        retro().onHeroMeetsFollower(caged(1));
        EXPECT_EQ(retro().splats.back(), 10);
        // Lets the run of one end, or the next factor would begin at the second place, the colour
        // being the same.
        frames(runTime + 0.1f);
    }
}

// Goes through the collision test instead of calling the controller's method, to show that a touch
// leads to retroFree.
TEST_F(RetroPlay, TheHeroTouchingACageInTheCollisionPhaseFreesItTheRetroWay)
{
    retro().spawnHero();
    game::HeroWimbit* hero = retro().getHero();
    hero->spawn(&retro(), kit.cellOf('H'));
    // The hero is put into its move state by hand, since no frames run here to bring it out of its
    // spawn.
    hero->setState(hero->getMoveState());
    // Placed at the centre of the hero's own cell, so that the two overlap without any movement.
    Ref<RetroFollower> follower = new RetroFollower(&retro(), kit.log, "f", kit.centreOf('H'));
    follower->caged = true;
    retro().addObject(follower.get());
    retro().testCollisions();
    EXPECT_EQ(*kit.log, (std::vector<std::string> { "f:retroFree 1" }));
    EXPECT_EQ(retro().splats, (std::vector<int32_t> { 10 }));
}

TEST_F(RetroPlay, RetroRulesReplaceTheNormalOnes)
{
    EXPECT_FLOAT_EQ(retro().getFollowerSpacing(), 35.0f);
    EXPECT_EQ(retro().getChainBonusPerFollower(), 100);
    EXPECT_EQ(retro().getMaxLetters(), 2);
    EXPECT_FLOAT_EQ(retro().getLetterInterval().min, 10.0f);
    EXPECT_FLOAT_EQ(retro().getLetterInterval().max, 25.0f);
    Ref<test::StandInHome> home = new test::StandInHome(&retro(), kit.log, "home", Vec2 { 0, 0 });
    // The home shares the kit's log, so an empty log shows that the hero's arrival called none of
    // its noted methods.
    retro().onHeroAtHome(home.get());
    EXPECT_TRUE(kit.log->empty());
}

// The level number, the factor asked for, and the speed expected from the two.
struct SpeedCase {
    int32_t level;
    float factor;
    float speed;
};

class RetroSpeed : public RetroPlay, public ::testing::WithParamInterface<SpeedCase> { };

TEST_P(RetroSpeed, RisesEveryFiveLevelsUpToTheCap)
{
    // Set before setSpeed, which works out the speed from the level number.
    kit.game.levelNumber = GetParam().level;
    retro().setSpeed(GetParam().factor);
    EXPECT_FLOAT_EQ(retro().getSpeed(), GetParam().speed);
}

// The speed is the factor times 1 + 0.05 for each full five levels, held between 1 and 1.55. Level
// 5 at 1.4 gives 1.4 * 1.05 = 1.47; level 10 at 1.45 would give 1.595 and is cut to 1.55; a factor
// of 0.5 at level 1 is raised to 1.
INSTANTIATE_TEST_SUITE_P(Cases, RetroSpeed,
    ::testing::Values(SpeedCase { 1, 1.0f, 1.0f }, SpeedCase { 4, 1.0f, 1.0f }, SpeedCase { 5, 1.0f, 1.05f },
        SpeedCase { 9, 1.0f, 1.05f }, SpeedCase { 10, 1.0f, 1.1f }, SpeedCase { 54, 1.0f, 1.5f },
        SpeedCase { 55, 1.0f, 1.55f }, SpeedCase { 99, 1.0f, 1.55f }, SpeedCase { 1, 1.25f, 1.25f },
        SpeedCase { 5, 1.4f, 1.47f }, SpeedCase { 5, 1.45f, 1.5225f }, SpeedCase { 10, 1.45f, 1.55f },
        SpeedCase { 1, 0.5f, 1.0f }),
    [](const ::testing::TestParamInfo<SpeedCase>& info) {
        // Test names may not hold a decimal point, so the factor is written in hundredths. It is
        // rounded, as a plain cast could turn a value just below 140 into 139.
        return "Level" + std::to_string(info.param.level) + "Factor"
            + std::to_string(std::lround(info.param.factor * 100));
    });

// The cages of each of the four colours, the score reached, the three thresholds and the medal as
// a number: 4 for the best score, 3 from gold, 2 from silver and 1 below that.
struct RateCase {
    std::vector<int32_t> cagesPerColor;
    int32_t levelScore;
    int32_t best, gold, silver;
    int32_t medal;
};

class RetroRating : public RetroPlay, public ::testing::WithParamInterface<RateCase> { };

// Fills the level with cages, adds the score and rates it. The thresholds are read after
// rateLevel, which is the call that sets them.
TEST_P(RetroRating, TheBestRunsOfEachColourSetTheThresholds)
{
    const RateCase& c = GetParam();
    for (int32_t color = 0; color < 4; ++color) {
        for (int32_t i = 0; i < c.cagesPerColor[static_cast<size_t>(color)]; ++i) {
            Ref<game::CageSpawner> cage = new game::CageSpawner(&retro());
            // Cage types do not matter in retro: every cage holds a plain follower.
            cage->setColorAndType(test::colourAt(color), static_cast<game::CageType>(i % 3));
            retro().addObject(cage.get());
        }
    }
    retro().getPlayerState()->addScore(c.levelScore, true);
    EXPECT_EQ(static_cast<int32_t>(retro().rateLevel()), c.medal);
    EXPECT_EQ(retro().getPlayerState()->getMedalThreshold(game::Medal::Platinum), c.best);
    EXPECT_EQ(retro().getPlayerState()->getMedalThreshold(game::Medal::Gold), c.gold);
    EXPECT_EQ(retro().getPlayerState()->getMedalThreshold(game::Medal::Silver), c.silver);
    EXPECT_TRUE(kit.app.logContains("score: " + std::to_string(c.levelScore) + " out of " + std::to_string(c.best)));
}

// 60 = 10 + 20 + 30: silver at 38, as 0.65 in single precision falls just short of 39. 200 = 10 + 30 + 60 +
// 100: silver 129. Thirteen cages of one colour: 780 for the first twelve and 120 for the thirteenth.
INSTANTIATE_TEST_SUITE_P(Cases, RetroRating,
    ::testing::Values(RateCase { { 0, 0, 0, 0 }, 0, 0, 0, 0, 4 }, RateCase { { 3, 0, 0, 0 }, 60, 60, 48, 38, 4 },
        RateCase { { 3, 0, 0, 0 }, 48, 60, 48, 38, 3 }, RateCase { { 3, 0, 0, 0 }, 38, 60, 48, 38, 2 },
        RateCase { { 0, 3, 0, 0 }, 37, 60, 48, 38, 1 }, RateCase { { 1, 2, 3, 4 }, 130, 200, 160, 129, 2 },
        RateCase { { 1, 2, 3, 4 }, 128, 200, 160, 129, 1 }, RateCase { { 0, 0, 13, 0 }, 720, 900, 720, 584, 3 }),
    [](const ::testing::TestParamInfo<RateCase>& info) {
        // The index keeps the names apart even if two cases were to share a score.
        return "Case" + std::to_string(info.index) + "Score" + std::to_string(info.param.levelScore);
    });

// Rated once with no score and once with 5000: both give 3, the number of gold, although there are
// followers to score by.
TEST_F(RetroPlay, ABonusLevelRatesGoldWhateverTheScore)
{
    retro().setType(game::LevelType::Bonus);
    caged(0);
    Ref<game::CageSpawner> cage = new game::CageSpawner(&retro());
    cage->setColorAndType(game::FollowerColor::Green, game::CageType::Ordinary);
    retro().addObject(cage.get());
    EXPECT_EQ(static_cast<int32_t>(retro().rateLevel()), 3);
    retro().getPlayerState()->addScore(5000, true);
    EXPECT_EQ(static_cast<int32_t>(retro().rateLevel()), 3);
}

// The level start and the flow around it, with followers the test makes and monsters that take three
// updates to come out.
class RetroStart : public RetroPlay {
protected:
    // The maker is installed before this body runs, but it is not called until a level starts, so
    // the log and the count can still be set here. The count goes back to 0 so that the names
    // begin with f0 in each test.
    RetroStart()
        : m_maker(&RetroStart::make)
    {
        s_log = kit.log;
        s_made = 0;
        kit.addPlayerSpawner(kit.cellOf('H'));
        retro().buildStartScreens();
    }
    // The static log would otherwise outlive the test and hold on to the kit's entries.
    ~RetroStart() override { s_log.reset(); }

    // Colours go round in fours and cage types in threes, so three cages already cover each type.
    // The cells lie in the second row, and a fifth cage would share the first one's cell.
    void addCages(int32_t count)
    {
        for (int32_t i = 0; i < count; ++i) {
            Ref<game::CageSpawner> cage = new game::CageSpawner(&retro());
            cage->setColorAndType(test::colourAt(i % 4), static_cast<game::CageType>(i % 3));
            retro().addObject(cage.get());
            cage->setCell(engine::Point { i % 4, 1 });
        }
    }

    void addMonsterSpawner(const char* aiClass)
    {
        Ref<test::StandInMonsterSource> spawner = new test::StandInMonsterSource(&retro(), aiClass);
        retro().addObject(spawner.get());
    }

    // Every entry of the log that starts with the prefix, in order.
    std::vector<std::string> logged(const std::string& prefix) const
    {
        // Searching backwards from position 0 can match nowhere but at the start of the line,
        // which makes it a test for the prefix.
        std::vector<std::string> out;
        for (const std::string& line : *kit.log)
            if (line.rfind(prefix, 0) == 0)
                out.push_back(line);
        return out;
    }

    // Makes a follower still in its cage that needs two updates to come out. The cage type goes
    // into the name, so f1t0 is the second follower made, of type 0.
    static game::Follower* make(game::Level* owner, game::CageType type)
    {
        auto* follower = new RetroFollower(owner, s_log,
            "f" + std::to_string(s_made++) + "t" + std::to_string(static_cast<int32_t>(type)),
            Vec2 { 400, 400 });
        follower->spawnUpdates = 2;
        follower->caged = true;
        return follower;
    }

    // Static because the maker is a plain function and has no fixture to ask.
    static inline test::CallLog s_log;
    static inline int s_made = 0;

private:
    // Destroyed after this class's destructor body but before the base class with its kit, so the
    // earlier maker is back before the controller goes.
    FollowerMakerScope m_maker;
};

// Follows the whole start: all followers in the first frame, then the monsters, then the hero, the
// countdown and play.
TEST_F(RetroStart, EveryFollowerAtOnceThenEachMonsterInTurnThenTheHero)
{
    addCages(3);
    addMonsterSpawner("TunnelZoog");
    addMonsterSpawner("SimpleZoog");
    retro().startLevel();
    EXPECT_STREQ(kit.stateName(), "RetroStartState");
    engine::FrameEvent frame;
    frame.elapsed = 1.0f / 30.0f;
    kit.frameOnce(frame);
    // One frame: a plain follower for every cage, whatever its type, out at half speed at once.
    EXPECT_EQ(*kit.log, (std::vector<std::string> { "f0t0:spawn speed 0.50 time 0.00", "f1t0:spawn speed 0.50 time 0.00",
                            "f2t0:spawn speed 0.50 time 0.00" }));
    EXPECT_EQ(retro().getFollowers().size(), 3u);
    EXPECT_GT(kit.runUntil([&] { return isIn("HeroSpawnWaitState"); }, 2.0f), 0.0f);
    // The second monster's spawn note comes after the first one's third update, the one that
    // brings it out; the two never overlap.
    EXPECT_EQ(logged("m"), (std::vector<std::string> { "m0:spawn intro", "m0:update", "m0:update", "m0:update",
                               "m1:spawn intro", "m1:update", "m1:update", "m1:update" }));
    EXPECT_GT(kit.runUntil([&] { return isIn("CountdownState"); }, 5.0f), 0.0f);
    EXPECT_GT(kit.runUntil([&] { return isIn("PlayingState"); }, 5.0f), 0.0f);
}

// This class name sends the recorder to the real method and its object factory, which logs the
// error. The start has to pass on to the next spawner, so one monster remains.
TEST_F(RetroStart, AMonsterTheFactoryRefusesIsSkippedAndTheLevelGoesOn)
{
    addCages(1);
    addMonsterSpawner("NoSuchZoog");
    addMonsterSpawner("SimpleZoog");
    retro().startLevel();
    EXPECT_GT(kit.runUntil([&] { return isIn("HeroSpawnWaitState"); }, 2.0f), 0.0f);
    EXPECT_TRUE(kit.app.logContains("Construction Error (NoSuchZoog)"));
    EXPECT_EQ(retro().getMonsters().size(), 1u);
}

// With nothing to wait for, the hero's turn has to come within 0.2 s.
TEST_F(RetroStart, ALevelWithoutCagesOrMonstersGoesStraightToTheHero)
{
    retro().startLevel();
    EXPECT_GT(kit.runUntil([&] { return isIn("HeroSpawnWaitState"); }, 0.2f), 0.0f);
}

TEST_F(RetroStart, TheStartShowsTheBoardClearsTheRunAndDrawsTheFirstLetterTime)
{
    // Leaves a run of one open before the start, so that the count of 0 afterwards shows it was
    // cleared.
    retro().onHeroMeetsFollower(caged(0, "early"));
    ASSERT_EQ(retro().getRunCount(), 1);
    retro().startLevel();
    EXPECT_EQ(retro().getRunCount(), 0);
    EXPECT_FLOAT_EQ(retro().getRunTimer(), 8.5f);
    EXPECT_EQ(retro().startBoard().getStartScreen(), retro().startBoard().getNormalStartScreen());
    ASSERT_NE(retro().startBoard().getCentreText(), nullptr);
    EXPECT_EQ(retro().startBoard().getCentreText()->getText(), "");
    // No bonus letter is due in the first frames of play: the first comes 10 to 25 s in.
    EXPECT_EQ(retro().getLettersSpawned(), 0);
    EXPECT_GE(retro().getLetterTimer(), 10.0f);
    EXPECT_LE(retro().getLetterTimer(), 25.0f);
    EXPECT_FALSE(retro().startBoard().getBonusStartScreen()->isVisible());
}

// Presses and releases space and clicks before the first frame. Two cages still give two log
// entries, so neither follower was spawned twice or left out.
TEST_F(RetroStart, SpaceAndClicksDuringTheStartChangeNothing)
{
    addCages(2);
    retro().startLevel();
    retro().onKeyDown(os::VK_SPACE);
    retro().onLeftButtonDown();
    retro().onKeyUp(os::VK_SPACE);
    engine::FrameEvent frame;
    frame.elapsed = 1.0f / 30.0f;
    kit.frameOnce(frame);
    EXPECT_EQ(logged("f").size(), 2u);
}

TEST_F(RetroStart, ABonusLevelGetsItsTimeAndIsNotFailedAtOnce)
{
    // Nobody frees this follower, so the level cannot clear while its time is being checked.
    caged(0, "held");
    retro().setType(game::LevelType::Bonus);
    retro().setTimeLimit(30);
    retro().startLevel();
    EXPECT_FLOAT_EQ(retro().getBonusTime(), 30.0f);
    EXPECT_FLOAT_EQ(retro().getPlayerState()->getBonusTime(), 30.0f);
    ASSERT_GT(kit.runUntil([&] { return isIn("TimedPlayingState"); }, 10.0f), 0.0f);
    // Read once timed play is under way. The start may have used up no more than 5 of the 30 s,
    // and one more second of play has to take one second off.
    const float left = retro().getBonusTime();
    EXPECT_GT(left, 25.0f);
    kit.run(1.0f);
    EXPECT_STREQ(kit.stateName(), "TimedPlayingState");
    EXPECT_NEAR(retro().getBonusTime(), left - 1.0f, 0.05f);
}

// The shrink runs its time, more than 24 s, while the follower spacing stays at the retro 35.
// Killing the hero afterwards has to lead back to play.
TEST_F(RetroStart, AChainShrinkRunsOutWithoutTheShrinkSounds)
{
    caged(0, "held");
    retro().startLevel();
    ASSERT_GT(kit.runUntil([&] { return isIn("PlayingState"); }, 10.0f), 0.0f);
    retro().startChainShrink();
    EXPECT_TRUE(retro().isChainShrinking());
    EXPECT_FLOAT_EQ(retro().getFollowerSpacing(), 35.0f);
    ASSERT_GT(kit.runUntil([&] { return !retro().isChainShrinking(); }, 30.0f), 24.0f);
    EXPECT_STREQ(kit.stateName(), "PlayingState");
    retro().onCommand("killHero");
    // A result above 0 also shows that the level left its play state on the command, as the wait
    // would otherwise end at once.
    EXPECT_GT(kit.runUntil([&] { return isIn("PlayingState"); }, 6.0f), 0.0f);
}

TEST_F(RetroStart, TheSplatIsTintedAndItsPointsReachTheHudWhenItEnds)
{
    // The test writes its own splat list and an empty HUD layout into a folder of its own. The app
    // is pointed there before createHud, which reads them.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "ottum_retro_splat";
    std::filesystem::create_directories(folder / "res/splats");
    std::ofstream(folder / "res/splats/scoreSplats.xml")
        << R"x(<splats><splat name="retroScoreSplat" lifeTime="(0.3,0.3)"><resource type="text" font="res/fonts/x.xml" text=""/></splat></splats>)x";
    std::ofstream(folder / "hud.xml") << "<screenLayout/>";
    kit.app.setUseDiskFiles(true);
    kit.app.setBaseDirectory(folder.string() + "/");
    retro().createHud("hud.xml");
    ASSERT_NE(retro().getSplats(), nullptr);

    // Named with its class, so the call goes round the recorder's override to the real method.
    retro().RetroController::showScoreSplat(40, Vec2 { 100, 100 }, game::FollowerColor::Blue);
    // The score counts at once, but the HUD's target stays 0 while the splat is shown.
    EXPECT_EQ(retro().getPlayerState()->getScore(), 40);
    EXPECT_EQ(retro().getPlayerState()->getLevelScore(), 40);
    EXPECT_EQ(retro().getHud()->getTargetScore(), 0);
    ASSERT_EQ(retro().getSplats()->getPendingCount(), 1u);
    engine::FrameEvent frame;
    frame.elapsed = 0.05f;
    // One frame turns the pending splat into a child that can be examined, and at 0.05 s it is
    // well within its life of 0.3 s.
    kit.frameOnce(frame);
    ASSERT_EQ(retro().getSplats()->getChildCount(), 1u);
    auto* splat = dynamic_cast<engine::Splat*>(retro().getSplats()->getChild(0));
    ASSERT_NE(splat, nullptr);
    const engine::Color blue = game::colorValue(game::FollowerColor::Blue);
    // The tint is the follower's colour less 0.8 in each of red, green and blue; alpha stays at 1.
    EXPECT_FLOAT_EQ(splat->getColor().r, blue.r - 0.8f);
    EXPECT_FLOAT_EQ(splat->getColor().g, blue.g - 0.8f);
    EXPECT_FLOAT_EQ(splat->getColor().b, blue.b - 0.8f);
    EXPECT_FLOAT_EQ(splat->getColor().a, 1.0f);
    EXPECT_EQ(splat->getColorMode(), engine::ColorMode::Multiply);
    ASSERT_EQ(splat->getChildCount(), 1u);
    auto* points = dynamic_cast<engine::TextItem*>(splat->getChild(0));
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(points->getText(), "40");
    // Half a second outlasts the splat, and its end is what passes the 40 points to the HUD.
    kit.run(0.5f, 0.05f);
    EXPECT_EQ(retro().getHud()->getTargetScore(), 40);
    std::filesystem::remove_all(folder);
}

} // namespace
