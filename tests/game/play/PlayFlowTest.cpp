/*
 * Runs whole levels through the play controller in simulated time and checks which state play is
 * in, how long a stage lasts and what the game is told at the end. A typical test sets the level
 * type, time limit, theme and objects first, calls startLevel, then steps frames until the wanted
 * state name turns up. The flow and the objects share one kit, so a follower left in the
 * controller decides whether play ends at once or stays open. Tests of a single state skip the
 * intro by spawning the hero and setting the state by hand. After an end notice, several tests run
 * on for some seconds to show that it is not sent twice.
 */
#include "game/play/PlayController.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/SimpleSoundDX.h"
#include "engine/audio/SoundDevice.h"
#include "engine/os/VirtualKeys.h"
#include "engine/ui/ParticleSystem.h"
#include "engine/ui/TextItem.h"
#include "game/creatures/Follower.h"
#include "game/creatures/HeroStates.h"
#include "game/play/PlayStates.h"
#include "game/world/CageSpawner.h"
#include "game/world/SilentSound.h"
#include "game/world/Theme.h"
#include "support/PlayKit.h"

namespace {

using engine::Ref;
using test::PlayKit;
using test::StandInFollower;

// Cells sit at the odd characters of the odd rows, with walls between them: three columns by two
// rows. The cages below use columns 1 and 2, which keeps them off the hero's 'H' cell in column 0.
const std::vector<std::string> kRoom = {
    "+-+-+-+",
    "|H . .|",
    "+ + + +",
    "|. . .|",
    "+-+-+-+",
};

// Googletest makes a new fixture object for each test, so every test here starts with its own kit,
// controller and player state.
class PlayFlow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The hero comes from this spawner when the level runs, so it has to be in place before a
        // test calls startLevel.
        kit.addPlayerSpawner(kit.cellOf('H'));
        kit.controller().buildStartScreens();
    }

    // Making a std::string of the name compares the text; == on two char pointers would compare
    // addresses.
    bool isIn(const char* state) { return std::string(kit.stateName()) == state; }

    // The number becomes the cage type: on a bonus level 1 yields a bomb follower and 2 an
    // extra-life follower, as the FollowerClass table shows.
    void addCage(const engine::Point& cell, int32_t type)
    {
        Ref<game::CageSpawner> cage = new game::CageSpawner(&kit.controller());
        cage->setColorAndType(game::FollowerColor::Green, static_cast<game::CageType>(type));
        kit.controller().addObject(cage.get());
        cage->setCell(cell);
    }

    // A follower that nobody frees keeps a normal level open.
    void holdLevelOpen()
    {
        Ref<StandInFollower> follower
            = new StandInFollower(&kit.controller(), kit.log, "held", engine::Vec2 { 400, 400 });
        // The local Ref ends with this function, so it is the controller's hold on the follower
        // that keeps the level open for the rest of the test.
        kit.controller().addObject(follower.get());
    }

    PlayKit kit { kRoom };
};

// The room has no followers, so the level counts as complete as soon as play begins and the whole
// path from intro to level clear runs without input.
TEST_F(PlayFlow, NormalLevelRunsToAllClearAndTellsTheGameOnce)
{
    kit.controller().startLevel();
    EXPECT_STREQ(kit.stateName(), "LevelIntroState");
    // runUntil gives the seconds that passed before the condition held. The lower bound shows that
    // the intro takes its time, and the 5 is the limit on the wait.
    EXPECT_GE(kit.runUntil([&] { return isIn("CountdownState"); }, 5.0f), 2.3f);
    ASSERT_NE(kit.controller().getHero(), nullptr);
    EXPECT_TRUE(kit.controller().getHero()->isSpawned());
    engine::TextItem* centre = kit.controller().startBoard().getCentreText();
    ASSERT_NE(centre, nullptr);
    EXPECT_EQ(centre->getText(), "READY");
    // Red "READY" for the first half second, yellow "SET" from one second left, green "GO!" from half a
    // second left: sampled every 0.05 s, just either side of each change.
    engine::FrameEvent frame;
    // The countdown lasts 1.5 s, so step times 0.05 is the time gone: steps 1 to 9 show "READY",
    // 11 to 19 "SET" and 21 to 29 "GO!". Step 30 would reach the end of the countdown.
    frame.elapsed = 0.05f;
    for (int32_t step = 1; step < 30; ++step) {
        kit.frameOnce(frame);
        // Steps 10 and 20 fall on 0.5 s and 1.0 s, the very moments of change, where rounding in
        // the summed frame times decides which text shows.
        if (step == 10 || step == 20)
            continue;
        SCOPED_TRACE(step * 0.05f);
        const bool ready = step < 10, set = !ready && step < 20;
        ASSERT_STREQ(kit.stateName(), "CountdownState");
        EXPECT_EQ(centre->getText(), ready ? "READY" : set ? "SET" : "GO!");
        // Yellow is red and green together, so "SET" has both channels on, while "READY" lacks
        // green and "GO!" lacks red.
        EXPECT_EQ(centre->getColor().r, ready || set ? 1.0f : 0.0f);
        EXPECT_EQ(centre->getColor().g, ready ? 0.0f : 1.0f);
        EXPECT_EQ(centre->getColor().b, 0.0f);
    }
    EXPECT_GT(kit.runUntil([&] { return isIn("LevelClearState"); }, 2.0f), 0.0f);
    EXPECT_EQ(kit.game.count("levelClearPreNotify"), 1);
    EXPECT_EQ(kit.game.results, 1);
    const float untilClear = kit.runUntil([&] { return kit.game.count("gameLevelClear") > 0; }, 10.0f);
    // Measured from the entry into LevelClearState, not from the start of the level.
    EXPECT_NEAR(untilClear, 4.5f, 0.1f);
    // Three more seconds of frames give a repeated notice the chance to show up in the count.
    kit.run(3.0f);
    EXPECT_EQ(kit.game.count("gameLevelClear"), 1);
    EXPECT_EQ(static_cast<int32_t>(kit.controller().getPlayerState()->getMedal()), 4);
}

// Covers two ways a spawner can fail: a class name that cannot be constructed, and a class that is
// known but is not a monster. Each leaves its own line in the log, and the level still goes on.
TEST_F(PlayFlow, ASpawnerWhoseClassTheFactoryLacksIsSkipped)
{
    for (const char* aiClass : { "NoSuchZoog", "WarpHole" }) {
        Ref<test::StandInMonsterSource> spawner = new test::StandInMonsterSource(&kit.controller(), aiClass);
        kit.controller().addObject(spawner.get());
    }
    kit.controller().startLevel();
    // The log and the monster list are read after this state is reached, when both spawners have
    // had their turn.
    EXPECT_GT(kit.runUntil([&] { return isIn("HeroSpawnWaitState"); }, 1.0f), 0.0f);
    EXPECT_TRUE(kit.app.logContains("Construction Error (NoSuchZoog)"));
    EXPECT_TRUE(kit.app.logContains("WarpHole is no monster"));
    EXPECT_TRUE(kit.controller().getMonsters().empty());
}

TEST_F(PlayFlow, BonusLevelRunsThroughItsIntroToAllClear)
{
    kit.controller().setType(game::LevelType::Bonus);
    // The limit has to be set before startLevel, which turns it into the bonus time checked below.
    kit.controller().setTimeLimit(30);
    kit.controller().startLevel();
    EXPECT_STREQ(kit.stateName(), "BonusIntroState");
    EXPECT_FLOAT_EQ(kit.controller().getBonusTime(), 30.0f);
    EXPECT_GT(kit.runUntil([&] { return isIn("BonusShuffleState"); }, 5.0f), 1.5f);
    EXPECT_GT(kit.runUntil([&] { return isIn("TimedPlayingState"); }, 10.0f), 0.0f);
    // With no followers in the room, the timed level is complete as soon as its play starts, long
    // before the 30 s are used up.
    EXPECT_GT(kit.runUntil([&] { return kit.game.count("gameLevelClear") > 0; }, 10.0f), 0.0f);
    kit.run(2.0f);
    EXPECT_EQ(kit.game.count("gameLevelClear"), 1);
}

TEST_F(PlayFlow, ABonusLevelWhoseTimeRunsOutFailsOnce)
{
    // Without this follower the level would be complete at once and would clear instead of running
    // out of time.
    holdLevelOpen();
    kit.controller().setType(game::LevelType::Bonus);
    kit.controller().setTimeLimit(2);
    kit.controller().startLevel();
    EXPECT_GT(kit.runUntil([&] { return isIn("TimedPlayingState"); }, 15.0f), 0.0f);
    // With a limit of 2 s the failure is expected between 1.5 s and 3 s after timed play starts,
    // which leaves room for the frame steps.
    EXPECT_GT(kit.runUntil([&] { return isIn("BonusFailedState"); }, 3.0f), 1.5f);
    EXPECT_FLOAT_EQ(kit.controller().getPlayerState()->getBonusTime(), 0.0f);
    EXPECT_GT(kit.runUntil([&] { return kit.game.count("bonusLevelFailed") > 0; }, 10.0f), 3.9f);
    kit.run(2.0f);
    EXPECT_EQ(kit.game.count("bonusLevelFailed"), 1);
}

// The frame that brings the time left to exactly nothing already fails the level, without a frame of play.
TEST(TimedPlay, TheTimedLevelFailsInTheFrameItsTimeReachesZero)
{
    // Halves and quarters are exact in binary, so 0.5 - 0.5 is truly zero and not a tiny rest. The
    // first case keeps 0.25 s and counts its frame as level time; the second hits zero and the
    // third overshoots, and both fail with no level time added.
    const struct {
        float left;
        float frame;
        const char* state;
        float played;
    } cases[] = {
        { 0.5f, 0.25f, "TimedPlayingState", 0.25f },
        { 0.5f, 0.5f, "BonusFailedState", 0.0f },
        { 0.25f, 0.5f, "BonusFailedState", 0.0f },
    };
    for (const auto& c : cases) {
        PlayKit kit { kRoom };
        game::PlayController& play = kit.controller();
        play.setType(game::LevelType::Bonus);
        // Keeps the level incomplete, so that the time left is what decides the state after the
        // frame.
        Ref<StandInFollower> held = new StandInFollower(&play, kit.log, "held", engine::Vec2 { 400, 400 });
        play.addObject(held.get());
        play.spawnHero();
        play.getHero()->spawn(&play, kit.cellOf('H'));
        play.setPlayState(new game::TimedPlayingState(play));
        play.flow().setState(play.getPlayState());
        play.setBonusTime(c.left);
        engine::FrameEvent frame;
        frame.elapsed = c.frame;
        // Updates the play state directly, so exactly one frame of the given length reaches it.
        play.getPlayState()->update(frame);
        EXPECT_STREQ(kit.stateName(), c.state) << c.left << " s left, a frame of " << c.frame;
        EXPECT_FLOAT_EQ(play.getLevelTime(), c.played) << c.left << " s left, a frame of " << c.frame;
    }
}

// Chain-shrink time runs once a frame in plain play and twice in a timed level's frame: 25 s of shrink last
// 12.5 s on a bonus level.
TEST(TimedPlay, TheChainShrinkTimeRunsTwiceAFrameOnATimedLevel)
{
    // Ten frames of 0.1 s take 1 s off the shrink time in plain play, 25 to 24, and 2 s on a timed
    // level, 25 to 23.
    const struct {
        bool timed;
        float perFrame;
    } cases[] = {
        { false, 0.1f },
        { true, 0.2f },
    };
    for (const auto& c : cases) {
        PlayKit kit { kRoom };
        game::PlayController& play = kit.controller();
        Ref<StandInFollower> held = new StandInFollower(&play, kit.log, "held", engine::Vec2 { 400, 400 });
        play.addObject(held.get());
        play.spawnHero();
        play.getHero()->spawn(&play, kit.cellOf('H'));
        if (c.timed) {
            play.setType(game::LevelType::Bonus);
            play.setPlayState(new game::TimedPlayingState(play));
        } else {
            play.setPlayState(new game::PlayingState(play));
        }
        play.flow().setState(play.getPlayState());
        // Far more than the one second of frames below, so the timed level cannot fail in the
        // middle of the measurement.
        play.setBonusTime(100.0f);
        play.startChainShrink();
        // Sets the play state again after startChainShrink, so that the shrink's banner does not
        // stand between the start and the measured frames.
        play.flow().setState(play.getPlayState());
        engine::FrameEvent frame;
        frame.elapsed = 0.1f;
        for (int32_t i = 0; i < 10; ++i)
            play.getPlayState()->update(frame);
        EXPECT_NEAR(play.getShrinkTime(), 25.0f - 10.0f * c.perFrame, 1e-3f) << (c.timed ? "timed" : "plain");
        EXPECT_TRUE(play.isChainShrinking());
    }
}

// A follower of the kind that never joins the chain (extra life, bomb): the level does not wait for it.
class SpecialFollower : public StandInFollower {
public:
    using StandInFollower::StandInFollower;
    // The function-local static is built on the first call and then shared, so the reference
    // handed out stays valid for the rest of the run.
    static const game::ClassRecord& specialRecord()
    {
        static const game::ClassRecord record { "OneUpWimbit", nullptr, game::ObjectKind::SpecialFollower };
        return record;
    }
    // This override is the one thing that differs from StandInFollower, so the special cases below
    // turn on the class record alone.
    const game::ClassRecord& getClassRecord() const override { return specialRecord(); }
};

// The level is complete when every follower left is being freed or is a special one.
TEST(LevelComplete, EveryFollowerLeftIsBeingFreedOrSpecial)
{
    enum Kind { Held, Freed, Special };
    // An empty list counts as complete, and a single held follower is enough to keep the level
    // open, even beside a special one.
    const struct {
        std::vector<Kind> followers;
        bool complete;
    } cases[] = {
        { {}, true },
        { { Held }, false },
        { { Freed }, true },
        { { Special }, true },
        { { Special, Held }, false },
        { { Special, Freed, Special }, true },
    };
    for (const auto& c : cases) {
        PlayKit kit { kRoom };
        game::PlayController& play = kit.controller();
        for (Kind kind : c.followers) {
            // The two branches have different pointer types; the derived pointer converts to
            // StandInFollower*, which gives the expression its type.
            Ref<StandInFollower> follower = kind == Special
                ? new SpecialFollower(&play, kit.log, "special", engine::Vec2 { 400, 400 })
                : new StandInFollower(&play, kit.log, "plain", engine::Vec2 { 400, 400 });
            // Special followers keep freed at false, so a complete level in their cases comes from
            // their kind and not from this flag.
            follower->freed = kind == Freed;
            play.addObject(follower.get());
        }
        EXPECT_EQ(play.isLevelComplete(), c.complete) << c.followers.size() << " followers";
    }
}

// "ALL CLEAR!" leaves once its time is up when no follower is left, or at once on a bonus level whatever is
// left; on a normal level with followers left it waits. An interruption sends it away in any case.
TEST(LevelComplete, TheAllClearBannerWaitsForTheLastFollowerExceptOnABonusLevel)
{
    const struct {
        const char* type;
        bool followerLeft;
        bool interrupted;
        bool cleared;
    } cases[] = {
        { "normal", false, false, true },
        { "normal", true, false, false },
        { "bonus", true, false, true },
        { "normal", true, true, true },
    };
    for (const auto& c : cases) {
        PlayKit kit { kRoom };
        game::PlayController& play = kit.controller();
        kit.addPlayerSpawner(kit.cellOf('H'));
        play.buildStartScreens();
        // The result is dereferenced without a check, so the names in the table must be ones that
        // levelTypeOfName knows.
        play.setType(*game::levelTypeOfName(c.type));
        if (c.followerLeft) {
            Ref<StandInFollower> held = new StandInFollower(&play, kit.log, "held", engine::Vec2 { 400, 400 });
            play.addObject(held.get());
        }
        // Enters the level clear directly, so the six seconds below are spent on the banner and
        // not on the intro or the countdown.
        play.flow().setState(new game::LevelClearState(play));
        if (c.interrupted)
            play.onCommand("levelInterrupted");
        // Longer than the 4.5 s that a normal level clear takes, so a banner still waiting after
        // this is held by the follower.
        kit.run(6.0f);
        EXPECT_EQ(kit.game.count("gameLevelClear") > 0, c.cleared) << c.type << (c.followerLeft ? ", a follower left" : "")
                                                                  << (c.interrupted ? ", interrupted" : "");
    }
}

// Both start boards empty the level's title; the normal one numbers the level.
TEST(StartBoard, TheBoardsEmptyTheTitleAndTheNormalBoardNumbersTheLevel)
{
    for (const char* type : { "normal", "bonus" }) {
        PlayKit kit { kRoom };
        game::PlayController& play = kit.controller();
        kit.addPlayerSpawner(kit.cellOf('H'));
        kit.game.levelNumber = 7;
        // A real name is set, so an empty title on the board cannot come from a level without a
        // name.
        play.setName("Meadow Rush");
        play.setType(*game::levelTypeOfName(type));
        play.buildStartScreens();
        // Both boards with the texts of their layouts.
        for (engine::TransitionScreen* board :
            { play.startBoard().getNormalStartScreen(), play.startBoard().getBonusStartScreen() })
            for (const char* name : { "levelTitleText", "levelHeaderText" }) {
                // The texts are added after buildStartScreens, which makes the boards, and before
                // startLevel, which fills them in. Both boards get both texts, so the bonus
                // board's lack of a level number can be checked too.
                Ref<engine::TextItem> text = new engine::TextItem();
                board->addChild(text.get());
                board->registerComponent(text.get(), name);
            }
        play.startLevel();
        const bool bonus = play.isBonusLevel();
        engine::TransitionScreen* board = play.startBoard().getStartScreen();
        ASSERT_EQ(
            board, bonus ? play.startBoard().getBonusStartScreen() : play.startBoard().getNormalStartScreen())
            << type;
        auto* title = board->find<engine::TextItem>("levelTitleText");
        ASSERT_NE(title, nullptr) << type;
        EXPECT_EQ(title->getText(), "") << type;
        auto* header = board->find<engine::TextItem>("levelHeaderText");
        ASSERT_NE(header, nullptr) << type;
        EXPECT_EQ(header->getText(), bonus ? "" : "Level:7") << type;
    }
}

// The normal board slides up by 100 px in 0.6 s as the level starts and down again in 0.6 s as the countdown
// starts; it stays where its slide ends.
TEST_F(PlayFlow, TheNormalBoardSlidesInAndOutInSixTenthsOfASecond)
{
    kit.controller().startLevel();
    engine::TransitionScreen* board = kit.controller().startBoard().getStartScreen();
    ASSERT_EQ(board, kit.controller().startBoard().getNormalStartScreen());
    // The board starts 100 px below its place and y falls to 0 as it comes up. Half of the 0.6 s
    // slide leaves it at 50.
    kit.run(0.3f, 0.05f);
    EXPECT_NEAR(board->getPosition().y, 50.0f, 0.5f) << "half way in";
    // Together with the 0.3 s before, this makes 0.65 s, one frame past the end of the slide.
    kit.run(0.35f, 0.05f);
    EXPECT_FLOAT_EQ(board->getPosition().y, 0.0f);
    ASSERT_GT(kit.runUntil([&] { return isIn("CountdownState"); }, 5.0f, 0.05f), 0.0f);
    kit.run(0.3f, 0.05f);
    // The wait above ends on a whole frame, so the slide may be a frame ahead. At 100 px in 0.6 s
    // a frame of 0.05 s is about 8.3 px, which the tolerance of 10 covers.
    EXPECT_NEAR(board->getPosition().y, 50.0f, 10.0f) << "about half way out";
    kit.run(0.35f, 0.05f);
    EXPECT_FLOAT_EQ(board->getPosition().y, 100.0f);
    ASSERT_GT(kit.runUntil([&] { return isIn("PlayingState"); }, 2.0f, 0.05f), 0.0f);
    // The board is out of the way by position alone: it is neither hidden nor faded once play has
    // begun.
    EXPECT_TRUE(board->isVisible());
    EXPECT_FLOAT_EQ(board->getPosition().y, 100.0f);
    EXPECT_FLOAT_EQ(board->getAlpha(), 1.0f);
}

// An interruption of play (the player left the level) ends chain-shrink mode and stops the hero.
TEST(LevelInterrupted, PlayStopsTheChainShrinkAndTheHero)
{
    PlayKit kit { kRoom };
    game::PlayController& play = kit.controller();
    play.spawnHero();
    game::HeroWimbit* hero = play.getHero();
    hero->spawn(&play, kit.cellOf('H'));
    // The hero is put in its move state first, so that HeroIdleState at the end can be credited to
    // the interruption.
    hero->setState(hero->getMoveState());
    play.setPlayState(new game::PlayingState(play));
    play.startChainShrink();
    play.flow().setState(play.getPlayState());
    ASSERT_TRUE(play.isChainShrinking());
    play.onCommand("levelInterrupted");
    EXPECT_FALSE(play.isChainShrinking());
    EXPECT_STREQ(hero->currentState()->getName(), "HeroIdleState");
}

// The chain-shrink loops are voices of the level's theme: a level with another theme takes its own, and the
// old theme can go without the controller keeping voices of it.
TEST(ShrinkLoops, EachLevelTakesTheLoopsOfItsOwnTheme)
{
    PlayKit kit { kRoom };
    // The offline device lets the sounds work without audio hardware. The test owns the returned
    // object and deletes it at the end.
    engine::SimpleSoundDX* sounds = engine::createSimpleSoundDX(nullptr, os::SoundDevice::createOffline());
    sounds->addSource("shrinkLoop", std::make_unique<test::SilentSource>());
    game::PlayController& play = kit.controller();
    kit.addPlayerSpawner(kit.cellOf('H'));
    play.buildStartScreens();
    Ref<game::Theme> first = new game::Theme;
    // Each theme gets a single voice of the loop. While it is in use getSound returns null, which
    // is how the test sees whether the loop is playing.
    ASSERT_TRUE(first->addSound("shrinkLoop", "res/sounds/firstLoop.ogg", 1, 1.0f, 1.0f, 0));
    play.setTheme(first.get());
    play.startLevel();
    Ref<game::Theme> second = new game::Theme;
    ASSERT_TRUE(second->addSound("shrinkLoop", "res/sounds/secondLoop.ogg", 1, 1.0f, 1.0f, 0));
    play.setTheme(second.get());
    // Drops the test's hold on the first theme before the second start, so a controller still
    // relying on its voices would be caught out by the steps that follow.
    first = nullptr;
    play.startLevel();
    play.startChainShrink();
    kit.run(0.1f);
    // The theme's one voice of the loop is taken: it plays.
    EXPECT_EQ(second->getSound("shrinkLoop"), nullptr);
    // Ending the shrink gives the voice back, so the theme can hand it out again.
    play.endChainShrink();
    EXPECT_NE(second->getSound("shrinkLoop"), nullptr);
    // The order matters: the objects go first, then the controller's theme, then the test's own
    // reference, and the sound object last, so that the voices do not outlive what plays them.
    play.clearObjects();
    play.setTheme(nullptr);
    second = nullptr;
    delete sounds;
}

TEST_F(PlayFlow, ThreeLostLivesEndInGameOver)
{
    // Keeps the level from clearing, so that it can end by lost lives alone.
    holdLevelOpen();
    kit.controller().startLevel();
    ASSERT_GT(kit.runUntil([&] { return isIn("PlayingState"); }, 10.0f), 0.0f);
    // The deaths at three and two lives lead back to play, with one life fewer and a blinking
    // hero. The last death stands outside the loop because it leads to game over.
    for (int life = 3; life > 1; --life) {
        kit.controller().onCommand("killHero");
        EXPECT_STREQ(kit.stateName(), "HeroLostState");
        ASSERT_GT(kit.runUntil([&] { return isIn("PlayingState"); }, 5.0f), 2.0f) << life;
        EXPECT_EQ(kit.controller().getPlayerState()->getLives(), life - 1);
        EXPECT_STREQ(kit.controller().getHero()->currentState()->getName(), "HeroBlinkState");
    }
    kit.controller().onCommand("killHero");
    ASSERT_GT(kit.runUntil([&] { return isIn("GameOverState"); }, 2.0f), 0.4f);
    EXPECT_EQ(kit.game.count("gameOverPreNotify"), 1);
    // The early notice has been sent by the time GameOverState is seen, while "gameOver" itself
    // follows more than 4.4 s later.
    EXPECT_GT(kit.runUntil([&] { return kit.game.count("gameOver") > 0; }, 6.0f), 4.4f);
    kit.run(2.0f);
    EXPECT_EQ(kit.game.count("gameOver"), 1);
}

// A continue costs 5,000 points, and a score below that starts again from nothing, never below it.
TEST_F(PlayFlow, ContinuingAfterGameOverCostsFiveThousandPointsAndNeverGoesBelowNone)
{
    holdLevelOpen();
    kit.controller().startLevel();
    ASSERT_GT(kit.runUntil([&] { return isIn("PlayingState"); }, 10.0f), 0.0f);
    // 12000 - 5000 leaves 7000 and 5001 - 5000 leaves 1, just above the limit; 3000 would give
    // -2000 and is held at 0.
    const struct {
        int32_t score;
        int32_t continued;
    } cases[] = { { 12000, 7000 }, { 5001, 1 }, { 3000, 0 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.score);
        game::PlayerState* player = kit.controller().getPlayerState();
        // The cases share one controller, so lives and score are put back before each of them.
        player->reset();
        player->addScore(c.score, true);
        // Two of the three lives go here, so the single killHero below is the last death and
        // brings game over.
        player->loseLife();
        player->loseLife();
        kit.controller().onCommand("killHero");
        ASSERT_GT(kit.runUntil([&] { return isIn("GameOverState"); }, 2.0f), 0.0f);
        // Read after game over, so the one extra result counted below belongs to the continue.
        const int results = kit.game.results;
        kit.controller().onCommand("gameContinue");
        EXPECT_STREQ(kit.stateName(), "HeroSpawnWaitState");
        EXPECT_EQ(player->getScore(), c.continued);
        EXPECT_EQ(player->getLevelScore(), 0) << "the points kept do not count for the level's medal";
        EXPECT_EQ(player->getLives(), 3);
        EXPECT_EQ(kit.game.results, results + 1);
        // Brings the flow back into play, where the next case needs it to be when it kills the
        // hero.
        ASSERT_GT(kit.runUntil([&] { return isIn("PlayingState"); }, 10.0f), 0.0f);
    }
}

TEST(PlayKeys, EscapeAndPPauseSpaceAndEnterSkip)
{
    // The plain character 'p' is a different number from the key code VK_P, so it must not pause.
    // The left arrow and 0 stand for keys that do neither.
    const struct {
        int32_t key;
        bool pauses;
        bool skips;
    } cases[] = {
        { os::VK_ESCAPE, true, false },
        { os::VK_P, true, false },
        { 'p', false, false },
        { os::VK_SPACE, false, true },
        { os::VK_RETURN, false, true },
        { os::VK_LEFT, false, false },
        { 0, false, false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(game::isPauseKey(c.key), c.pauses) << c.key;
        EXPECT_EQ(game::isSkipKey(c.key), c.skips) << c.key;
    }
}

TEST_F(PlayFlow, PauseKeysAreRefusedOnceTheLevelEnds)
{
    std::vector<std::string> actions;
    // Collects the actions the screen sends out. It derives from SignalReceiver so that its method
    // can be connected to the signal.
    struct Listener : engine::SignalReceiver {
        std::vector<std::string>* out;
        void onAction(const std::string& action) { out->push_back(action); }
    } listener;
    // Set before connecting, because onAction writes through this pointer as soon as an action
    // arrives.
    listener.out = &actions;
    kit.screen().actionSignal.connect(&listener, &Listener::onAction);
    kit.controller().startLevel();
    ASSERT_GT(kit.runUntil([&] { return isIn("CountdownState"); }, 5.0f), 0.0f);
    kit.controller().onKeyDown(os::VK_ESCAPE);
    EXPECT_EQ(actions, (std::vector<std::string> { "gamePause" }));
    ASSERT_GT(kit.runUntil([&] { return isIn("LevelClearState"); }, 5.0f), 0.0f);
    kit.controller().onKeyDown(os::VK_P);
    // Still the one "gamePause" from the countdown: the second key press added nothing.
    EXPECT_EQ(actions.size(), 1u);
}

// Every cage of a normal level holds an ordinary follower, whatever its type; a bonus level fills its bomb
// and extra-life cages with their own followers after the others.
TEST(FollowerClass, ComesFromTheCageTypeAndTheLevelType)
{
    const struct {
        const char* level;
        std::vector<std::string> classes;
    } cases[] = {
        { "normal", { "FollowWimbit", "FollowWimbit", "FollowWimbit" } },
        { "bonus", { "FollowWimbit", "BombWimbit", "OneUpWimbit" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        PlayKit kit { kRoom };
        game::PlayController& play = kit.controller();
        kit.addPlayerSpawner(kit.cellOf('H'));
        play.buildStartScreens();
        play.setType(*game::levelTypeOfName(c.level));
        play.setTimeLimit(30);
        const engine::Point cells[] = { { 1, 1 }, { 2, 0 }, { 2, 1 } };
        // One cage of each type, added in the order 0, 1, 2, so the class names found later can be
        // matched to the types.
        for (int32_t type = 0; type < 3; ++type) {
            Ref<game::CageSpawner> cage = new game::CageSpawner(&play);
            cage->setColorAndType(game::FollowerColor::Green, static_cast<game::CageType>(type));
            play.addObject(cage.get());
            cage->setCell(cells[type]);
        }
        play.startLevel();
        // The followers are in the level by the countdown. The wait is long because a bonus level
        // has its own intro stages before it.
        ASSERT_GT(
            kit.runUntil([&] { return std::string(kit.stateName()) == "CountdownState"; }, 15.0f), 0.0f);
        std::vector<std::string> classes;
        for (const auto& follower : play.getFollowers())
            classes.push_back(follower->getClassRecord().name);
        // Comparing the vectors checks the order as well as the classes, so special followers
        // listed before the ordinary one would fail the bonus case.
        EXPECT_EQ(classes, c.classes);
    }
}

// A bonus level whose only followers are a bomb and an extra life is clear at once, and its end leaves
// them caged: no explosion, no extra life.
TEST_F(PlayFlow, TheLevelClearLeavesCagedBombAndExtraLifeFollowersAlone)
{
    addCage({ 2, 0 }, 1);
    addCage({ 2, 1 }, 2);
    kit.controller().setType(game::LevelType::Bonus);
    kit.controller().setTimeLimit(30);
    kit.controller().startLevel();
    ASSERT_GT(kit.runUntil([&] { return isIn("LevelClearState"); }, 20.0f), 0.0f);
    // A copy of the list, whose references keep both followers alive for the checks after the
    // level has ended.
    const game::PlayController::ListOf<game::Follower> specials = kit.controller().getSpecialFollowers();
    ASSERT_EQ(specials.size(), 2u);
    const int32_t lives = kit.controller().getPlayerState()->getLives();
    EXPECT_GT(kit.runUntil([&] { return kit.game.count("gameLevelClear") > 0; }, 15.0f), 0.0f);
    EXPECT_EQ(kit.controller().getSpecialFollowers().size(), 2u);
    for (const Ref<game::Follower>& special : specials) {
        auto* follower = dynamic_cast<game::Follower*>(special.get());
        ASSERT_NE(follower, nullptr);
        EXPECT_FALSE(follower->isTriggered()) << special->getClassRecord().name;
        EXPECT_TRUE(follower->isCaged()) << special->getClassRecord().name;
    }
    EXPECT_EQ(kit.controller().getPlayerState()->getLives(), lives);
}

// A follower on its way home that never arrives holds the banner only for a bounded time.
TEST_F(PlayFlow, AFollowerThatNeverArrivesCannotHoldTheLevelClear)
{
    Ref<StandInFollower> follower = new StandInFollower(&kit.controller(), kit.log, "lost", engine::Vec2 { 400, 400 });
    follower->freed = true;
    kit.controller().addObject(follower.get());
    kit.controller().startLevel();
    ASSERT_GT(kit.runUntil([&] { return isIn("LevelClearState"); }, 15.0f), 0.0f);
    const float untilClear = kit.runUntil([&] { return kit.game.count("gameLevelClear") > 0; }, 20.0f);
    // The banner must last through the full follower wait on top of its own 2.5 s, and must still
    // end within the 20 s limit.
    EXPECT_GT(untilClear, 2.5f + game::LevelClearState::kFollowerWait);
    EXPECT_TRUE(kit.app.logContains("followers still out"));
}

// Leaving the level hides the bonus timer whether or not the chain was shrinking, silences both
// chain-shrink loops at once (each loop's voice is the theme's again before another frame runs) and stops
// the hero's shrink effect.
TEST_F(PlayFlow, AnInterruptionHidesTheBonusTimerSilencesBothShrinkLoopsAndStopsTheHeroEffect)
{
    engine::SimpleSoundDX* sounds = engine::createSimpleSoundDX(nullptr, os::SoundDevice::createOffline());
    sounds->addSource("shrinkLoop", std::make_unique<test::SilentSource>());
    sounds->addSource("shrinkWarningLoop", std::make_unique<test::SilentSource>());
    game::PlayController& play = kit.controller();
    Ref<game::Theme> theme = new game::Theme;
    ASSERT_TRUE(theme->addSound("shrinkLoop", "res/sounds/shrinkLoop.ogg", 1, 1.0f, 1.0f, 0));
    ASSERT_TRUE(theme->addSound("shrinkWarningLoop", "res/sounds/shrinkWarningLoop.ogg", 1, 1.0f, 1.0f, 0));
    // A one-frame effect on disk: the test application sizes the spark by its name.
    const std::filesystem::path folder = ::testing::TempDir();
    // The file is empty because its name alone gives the 4x4 size. The effect below names the path
    // without the final number, so "0" is its one frame.
    std::ofstream(folder / "spark_4x4_0.png") << "";
    const std::filesystem::path effect = folder / "shrinkHeroFx.xml";
    std::ofstream(effect) << "<particleSystem><particleStream emitRate=\"10\" maxParticles=\"20\"><resource path=\""
                          << (folder / "spark_4x4_").string() << "\"/></particleStream></particleSystem>";
    // Disk files are switched on just while the effect is read, so the rest of the test does not
    // load from disk.
    kit.app.setUseDiskFiles(true);
    theme->addParticleEffect("shrinkHeroFx", effect.string());
    kit.app.setUseDiskFiles(false);
    ASSERT_NE(theme->getParticleEffectDef("shrinkHeroFx"), nullptr);
    // The theme goes in before startLevel, since the level takes its shrink loops and the hero's
    // effect from it.
    play.setTheme(theme.get());
    holdLevelOpen();
    play.startLevel();
    ASSERT_GT(kit.runUntil([&] { return isIn("PlayingState"); }, 10.0f), 0.0f);
    ASSERT_NE(play.getHero(), nullptr);
    engine::ParticleSystem* heroEffect = play.getHero()->getShrinkEffect();
    ASSERT_NE(heroEffect, nullptr);
    ASSERT_NE(play.startBoard().getBonusTimer(), nullptr);
    // The timer is shown by hand, because otherwise finding it hidden after the interruption would
    // prove nothing.
    play.startBoard().getBonusTimer()->setVisible(true);
    play.onCommand("levelInterrupted");
    EXPECT_FALSE(play.startBoard().getBonusTimer()->isVisible()) << "without chain shrink";

    play.startChainShrink();
    // A second of the shrink's banner, then 22.5 of the 25 seconds of shrinking: the warning loop has begun.
    kit.run(23.5f);
    // 2.5 s of shrinking are left here, so the mode is still on and both loops hold their voices,
    // which makes getSound return null.
    ASSERT_TRUE(play.isChainShrinking());
    ASSERT_EQ(theme->getSound("shrinkLoop"), nullptr) << "the shrink loop plays";
    ASSERT_EQ(theme->getSound("shrinkWarningLoop"), nullptr) << "the warning loop plays";
    ASSERT_TRUE(heroEffect->isRunning());
    // No frame is run between this command and the checks, so the loops, the effect and the mode
    // have to stop within the call itself.
    play.onCommand("levelInterrupted");
    EXPECT_FALSE(heroEffect->isRunning());
    EXPECT_FALSE(play.isChainShrinking());
    EXPECT_NE(theme->getSound("shrinkLoop"), nullptr);
    EXPECT_NE(theme->getSound("shrinkWarningLoop"), nullptr);
    play.clearObjects();
    play.setTheme(nullptr);
    theme = nullptr;
    delete sounds;
}

} // namespace
