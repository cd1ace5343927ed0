// A run through the Game with the shipped data and archive, driven as the application drives it: frames on
// the update signal, keys on the key signals and the screens' actions on the Game's action road. Where the
// hero has to walk, the level's own followers and monsters are taken away once play starts, and a stand-in
// follower that nobody frees holds the level open until the test lets it go.

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "engine/graphics/Bitmap.h"
#include "engine/os/DialogService.h"
#include "engine/os/VirtualKeys.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/Image.h"
#include "engine/ui/ImageButton.h"
#include "engine/ui/Selector.h"
#include "game/app/between/BetweenStates.h"
#include "game/app/flows/MainMenuState.h"
#include "game/app/flows/PopupState.h"
#include "game/app/flows/RunStates.h"
#include "game/creatures/Follower.h"
#include "game/creatures/HeroWimbit.h"
#include "game/creatures/Monster.h"
#include "game/data/DataTree.h"
#include "support/PlayKit.h"

namespace {

using engine::Ref;
using game::GameMode;
using game::GamePlayState;
using game::LevelLoadState;
using game::PlayController;

// One step of game time; a playFrames call with 10 seconds therefore runs about 300 frames.
constexpr float kFrame = 1.0f / 30.0f;
constexpr int32_t kUpKey = 38;

class RunFlow : public test::GameFixture {
protected:
    void SetUp() override
    {
        test::GameFixture::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so a missing archive is
        // reported once, here.
        ASSERT_TRUE(std::filesystem::exists(paths.bin / game::Game::kArchive))
            << "the archive is built with the tests";
        app.setBaseDirectory(paths.bin.string() + "/");
    }

    // A state derived from State counts too, and having no current state at all gives false.
    template <typename State> bool isIn() { return dynamic_cast<State*>(game->getCurrentState()) != nullptr; }

    // The current screen alone is not enough: while a transition is under way this stays false, so
    // a command sent after waiting for it meets a settled screen.
    bool shows(engine::TransitionScreen* screen)
    {
        engine::ScreenMgr* screens = flowServices().getScreenMgr();
        return !screens->isBusy() && screens->getCurrentScreen() == screen;
    }

    // Runs frames until the condition holds or the game time is used up. The condition is asked
    // before each frame and once more after the last, so one that already holds costs no frame and
    // one met by the last frame still counts. Passing a condition that is always false simply lets
    // the given time pass. Conditions may act as well as ask, which the wrappers below rely on.
    bool playFrames(float seconds, const std::function<bool()>& until, float frame = kFrame)
    {
        for (float t = 0.0f; t < seconds; t += frame) {
            if (until())
                return true;
            this->frame(frame);
        }
        return until();
    }

    // The user is stored before the start so that the game comes up with an active player. The
    // state is entered before its screen has settled, hence the two waits. An ASSERT failing in a
    // helper like this one ends the helper and not the test that called it.
    void reachMainMenu(const std::string& user = "Runner")
    {
        storeActiveUser(user);
        start();
        ASSERT_TRUE(framesUntil([this] { return isIn<game::MainMenuState>(); }, 600));
        ASSERT_TRUE(framesUntil([this] { return shows(menuHost().getMainMenu()); }));
    }

    // New Game, then the hero's button, up to the first frame of play.
    void reachPlay(const std::string& hero)
    {
        reachMainMenu();
        // Another test of this program may have switched the tips off in the shared store.
        flowServices().getSettings()->setTipsEnabled(true);
        // This leads to the hero chooser as long as the player has no saved run; with one, the
        // restore prompt comes up instead, as the continue test shows.
        game->onCommand("newGame");
        ASSERT_TRUE(framesUntil([this] { return shows(menuHost().getHeroChooser()); }));
        game->onCommand("heroChoose" + hero);
        // No frame has run since the command: choosing the hero switches to loading at once.
        ASSERT_TRUE(isIn<LevelLoadState>());
        ASSERT_TRUE(playFrames(10.0f, pastStoryAndHelp([this] { return isIn<GamePlayState>(); })));
    }

    // The manifest entry of a level number (the theme, story and help entries come before it).
    int32_t entryOf(int32_t level) { return runHost().getLevelManifest().findLevelEntry(level); }

    // Wraps a condition so that a level-end screen on the way is closed as its button closes it, and the
    // story scenes and help pages between the levels are left too.
    std::function<bool()> pastLevelEnds(std::function<bool()> until)
    {
        // The wrapped condition is asked after the level end has been left, so it sees the state
        // that the button led to. It is captured by copy because the returned function outlives
        // this call.
        return pastStoryAndHelp([this, until] {
            if (isIn<game::LevelEndState>())
                leaveLevelEnd();
            return until();
        });
    }

    // Wraps a condition so that the manifest's story scene and help page on the way are left as their
    // screens leave them.
    std::function<bool()> pastStoryAndHelp(std::function<bool()> until)
    {
        // Each call leaves one story or help page at most, then asks the wrapped condition. Since
        // playFrames calls it before each frame, several pages in a row are passed one after the
        // other.
        return [this, until] {
            if (auto* story = dynamic_cast<game::StorySceneState*>(game->getCurrentState())) {
                sawStory = true;
                // A story that has not started yet is left alone; a later frame tries again.
                if (story->getStory()->isStarted())
                    game->onCommand("storyDone");
            } else if (auto* help = dynamic_cast<game::HelpScreenState*>(game->getCurrentState())) {
                sawHelp = true;
                // Pages without a hero picture add nothing to the list, so its length is not the
                // number of pages passed.
                if (auto* hero = help->getHelpScreen()->find<engine::Image>("helpHero"))
                    helpHeroes.push_back(hero->getBitmap());
                game->onCommand("helpScreenDone");
            }
            return until();
        };
    }

    // The level-end screen's button, as the player presses it.
    void leaveLevelEnd()
    {
        auto* end = dynamic_cast<game::LevelEndState*>(game->getCurrentState());
        ASSERT_NE(end, nullptr);
        ASSERT_NE(end->getShownScreen(), nullptr);
        // Fired on the screen's own signal instead of through onCommand, so the connection from
        // the screen to the game is tested as well.
        end->getShownScreen()->actionSignal.fire("levelEndDone");
    }

    // Can be polled at any moment: without a controller or a current play state it answers "none"
    // instead of failing.
    std::string stateName()
    {
        PlayController* controller = playController();
        game::PlayState* state = controller ? controller->flow().current() : nullptr;
        return state ? state->getName() : "none";
    }

    // Needs a play controller to exist, as the pointer is not checked here; stateName goes through
    // the pointer for that reason.
    PlayController& controller() { return *playController(); }

    const test::DataPaths paths;
    // Set by pastStoryAndHelp and not cleared again, so they tell whether a page was passed at any
    // time in the test.
    bool sawStory = false;
    bool sawHelp = false;
    // The hero's picture on each help page passed that shows one.
    std::vector<engine::Bitmap*> helpHeroes;
};

// Goes through one chapter in order: the intro pages, walking on level 1, a regular level end,
// skips up to the bonus round, and the step into level 11. Each part starts from where the one
// before it left the run.
TEST_F(RunFlow, NewGamePlaysTheMeadowChapterFromTheMenuIntoTheNextChapter)
{
    reachPlay("Dizzy");
    EXPECT_TRUE(sawStory) << "the manifest's intro story played first";
    EXPECT_TRUE(sawHelp) << "and its help page";
    EXPECT_EQ(runHost().getHeroName(), "Dizzy");
    // Without this check the loop below would pass on an empty list.
    ASSERT_FALSE(helpHeroes.empty()) << "the controls page shows the hero";
    for (engine::Bitmap* shown : helpHeroes)
        EXPECT_EQ(shown, engine::getApp()->getImage("res/screenLayouts/between/helpHero.png"))
            << "the help pages show their layout's picture, whoever is played";
    // The speed depends on the hero: 1.05 with Dizzy here, against 1.4 with Bozz in the continue
    // test.
    EXPECT_FLOAT_EQ(controller().getSpeed(), 1.05f);
    EXPECT_EQ(runHost().getLevelNumber(), 1);
    EXPECT_EQ(runHost().getMode(), GameMode::Normal);
    EXPECT_EQ(runHost().getSequenceIndex(), entryOf(1)) << "the theme, story and help entries came first";
    ASSERT_NE(controller().getTheme(), nullptr);
    EXPECT_NE(controller().getTheme()->getImage("filledTile"), nullptr);
    ASSERT_NE(controller().getHud(), nullptr) << "the HUD layout loaded";
    // The start of every level records the continue point.
    ASSERT_TRUE(flowServices().getSaveGame()->hasLastGame(GameMode::Normal));
    EXPECT_EQ(flowServices().getSaveGame()->getLastLevel(GameMode::Normal), 1);

    // A follower nobody frees keeps the level open; the hero walks north while the key is held.
    Ref<test::StandInFollower> held = new test::StandInFollower(
        &controller(), std::make_shared<std::vector<std::string>>(), "held", engine::Vec2 { 600, 600 });
    controller().addObject(held.get());
    ASSERT_TRUE(playFrames(8.0f, [this] { return stateName() == "PlayingState"; }));
    engine::TransitionScreen* board = controller().startBoard().getStartScreen();
    ASSERT_NE(board, nullptr);
    auto* panel = board->find<engine::Image>("levelStartPanel");
    ASSERT_TRUE(panel && panel->getBitmap());
    // The panel's position is taken as its centre, so subtracting half the height gives its top
    // edge. A panel 200 high centred at 590 has its top at 490, which is past 480 and wholly out
    // of view.
    EXPECT_GE(board->getPosition().y + panel->getPosition().y - 0.5f * float(panel->getBitmap()->getHeight()), 480.0f)
        << "the level-start board has slid out below the window";
    for (const Ref<game::GridObject>& object : controller().getObjects()) {
        if (object.get() != held.get()
            && (dynamic_cast<game::Follower*>(object.get()) || dynamic_cast<game::Monster*>(object.get())))
            object->setDead();
    }
    // A few frames pass so that the objects set dead are dealt with before the hero's start
    // position is taken.
    playFrames(0.1f, [] { return false; });
    ASSERT_NE(controller().getHero(), nullptr);
    // A copy, so it keeps the old position while the hero moves.
    const engine::Vec2 start = controller().getHero()->getPosition();
    // The key goes in through the application's signal and not through pressDirection, which
    // covers the whole way from the key to the hero.
    app.keyDownSignal.fire(kUpKey);
    playFrames(1.0f, [] { return false; });
    app.keyUpSignal.fire(kUpKey);
    // North is towards smaller y. One second of walking must cover more than 20 units, and the
    // sideways position must not change.
    EXPECT_LT(controller().getHero()->getPosition().y, start.y - 20.0f);
    EXPECT_FLOAT_EQ(controller().getHero()->getPosition().x, start.x);

    // Freed and gone, the follower lets the level end; the second level follows, past the help pages before
    // it.
    held->freed = true;
    held->setDead();
    // Both parts are needed: the number alone does not say that the level has begun, and the play
    // state alone would also hold on level 1.
    ASSERT_TRUE(playFrames(12.0f, pastLevelEnds([this] { return runHost().getLevelNumber() == 2 && isIn<GamePlayState>(); })));
    EXPECT_EQ(runHost().getSequenceIndex(), entryOf(2));
    // The skip command walks on level by level to the chapter's bonus round, which keeps the level number;
    // after it the next chapter begins.
    for (int32_t skips = 0; skips < 12 && !controller().isBonusLevel(); ++skips) {
        // Remembered so that the wait below ends on a later entry and cannot be satisfied by the
        // level being left.
        const int32_t from = runHost().getSequenceIndex();
        game->onCommand("gameNextLevel");
        ASSERT_TRUE(playFrames(20.0f, pastStoryAndHelp([this, from] {
            return runHost().getSequenceIndex() > from && isIn<GamePlayState>();
        })));
    }
    ASSERT_TRUE(controller().isBonusLevel());
    // Together with the next check this places the bonus round strictly between the entries of
    // levels 10 and 11.
    EXPECT_GT(runHost().getSequenceIndex(), entryOf(10)) << "the bonus round closes the chapter";
    EXPECT_LT(runHost().getSequenceIndex(), entryOf(11));
    EXPECT_EQ(runHost().getLevelNumber(), 10) << "a bonus level keeps the level number";
    // No skip here: the bonus round has to run out by itself, which is why the time allowed is so
    // much longer than for the other waits.
    ASSERT_TRUE(playFrames(120.0f, pastLevelEnds([this] { return runHost().getLevelNumber() == 11 && isIn<GamePlayState>(); })));
    EXPECT_EQ(runHost().getSequenceIndex(), entryOf(11));
}

// Writes a saved run by hand, then follows the restore prompt into it and compares what the run
// took over.
TEST_F(RunFlow, ContinueStartsAtTheSavedLevelWithTheSavedHeroScoreAndLives)
{
    reachMainMenu();
    game::SaveGame& save = *flowServices().getSaveGame();
    save.setLastLevel(GameMode::Normal, 2);
    save.setLastScore(GameMode::Normal, 1234);
    save.setLastLifeCount(GameMode::Normal, 2);
    // No hero name is stored among these values. The run still comes back as Bozz, so the hero is
    // found again from the saved speed.
    save.setLastSpeed(GameMode::Normal, game::heroSpeedFactor("Bozz"));
    save.raiseMaxLevel(GameMode::Normal, 2);
    ASSERT_TRUE(save.save());
    game->onCommand("newGame");
    ASSERT_TRUE(framesUntil([this] { return shows(menuHost().getRestoreGamePrompt()); }));
    game->onCommand("saveGameContinue");
    ASSERT_TRUE(isIn<LevelLoadState>());
    EXPECT_EQ(runHost().getHeroName(), "Bozz");
    EXPECT_EQ(runHost().getSequenceIndex(), entryOf(2)) << "meadow02's own entry, the entries before it passed over";
    // The number still belongs to the level before while level 2 is loading; it reads 2 once play
    // has begun.
    EXPECT_EQ(runHost().getLevelNumber(), 1);
    ASSERT_NE(controller().getTheme(), nullptr) << "the theme of the level comes from its theme entry";
    // The plain condition is deliberate: a story or help page on the way would hold up the wait
    // and fail the test, as the entries before level 2 have to be passed over.
    ASSERT_TRUE(playFrames(10.0f, [this] { return isIn<GamePlayState>(); }));
    EXPECT_EQ(runHost().getLevelNumber(), 2);
    EXPECT_EQ(controller().getPlayerState()->getScore(), 1234);
    EXPECT_EQ(controller().getPlayerState()->getLives(), 2);
    EXPECT_FLOAT_EQ(controller().getSpeed(), 1.4f);
}

// Going back from level 2 lands on the entry of level 1 itself, while going back from level 1
// lands on entry 0. The first way has no story or help page, so its wait uses the plain condition;
// the second passes them again and needs pastStoryAndHelp.
TEST_F(RunFlow, PreviousLevelReplaysTheLevelBeforeWithoutItsThemeEntry)
{
    reachPlay("Derad");
    game->onCommand("gameNextLevel");
    ASSERT_TRUE(playFrames(10.0f, pastStoryAndHelp([this] { return isIn<GamePlayState>(); })));
    ASSERT_EQ(runHost().getLevelNumber(), 2);
    game->onCommand("gamePrevLevel");
    ASSERT_TRUE(isIn<LevelLoadState>());
    EXPECT_EQ(runHost().getSequenceIndex(), entryOf(1));
    ASSERT_TRUE(playFrames(10.0f, [this] { return isIn<GamePlayState>(); }));
    EXPECT_EQ(runHost().getLevelNumber(), 1);
    game->onCommand("gamePrevLevel");
    EXPECT_EQ(runHost().getSequenceIndex(), 0) << "on level 1 the run starts over";
    ASSERT_TRUE(playFrames(10.0f, pastStoryAndHelp([this] { return isIn<GamePlayState>(); })));
    EXPECT_EQ(runHost().getLevelNumber(), 1);
}

// Sends each report twice without a frame between, as can happen when two causes end a level
// together.
TEST_F(RunFlow, TheLevelEndIsActedOnOnceHoweverOftenItIsReported)
{
    reachPlay("Derad");
    game->onCommand("gameLevelClear");
    game->onCommand("gameLevelClear");
    ASSERT_TRUE(isIn<game::LevelEndState>());
    leaveLevelEnd();
    // Acting on both reports would have moved the run two entries on.
    EXPECT_EQ(runHost().getSequenceIndex(), entryOf(1) + 1) << "once: the entry after level 1's";
    ASSERT_TRUE(playFrames(10.0f, pastStoryAndHelp([this] { return isIn<GamePlayState>(); })));
    EXPECT_EQ(runHost().getSequenceIndex(), entryOf(2));
    game->onCommand("bonusLevelFailed");
    game->onCommand("bonusLevelFailed");
    // Compared before any frame runs, so the step to the next entry is made by the command itself.
    EXPECT_EQ(runHost().getSequenceIndex(), entryOf(2) + 1);
}

// In Normal mode 5000 points bring the offer to continue and 4999 only the online score prompt.
// Retro gets the score prompt even with 90000 points, and a score of 0 goes straight to the menu.
TEST_F(RunFlow, GameOverOffersWhatTheScoreAndModeAllow)
{
    const struct {
        game::GameMode mode;
        int32_t score;
        const char* offered;
    } cases[] = {
        { GameMode::Normal, 5000, "continue" },
        { GameMode::Normal, 4999, "postOnline" },
        { GameMode::Retro, 90000, "postOnline" },
        { GameMode::Normal, 0, "menu" },
    };
    reachPlay("Derad");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(game::modeNumber(c.mode)) + "/" + std::to_string(c.score));
        // The case before has left play through a prompt, so play is entered again by hand with a
        // new state instead of going through the menu and loading.
        Ref<GamePlayState> play = new GamePlayState(game.get(), *game, *game);
        flowServices().switchState(play.get());
        runHost().setMode(c.mode);
        game::PlayerState& player = *controller().getPlayerState();
        // Clears what the last case left, so that the score after addScore is exactly the one in
        // the table.
        player.reset();
        player.addScore(c.score, false);
        ASSERT_TRUE(flowServices().getSaveGame()->save());
        game->onCommand("gameOver");
        const std::string offered(c.offered);
        if (offered == "menu") {
            EXPECT_TRUE(isIn<game::MainMenuState>());
            // Ending at the menu also removes the continue point for that mode.
            EXPECT_FALSE(flowServices().getSaveGame()->hasLastGame(c.mode));
            continue;
        }
        ASSERT_TRUE(isIn<game::PopupState>());
        // The prompt has to finish coming in before it is compared and answered.
        ASSERT_TRUE(framesUntil([this] { return !flowServices().getPopupScreenMgr()->isBusy(); }));
        EXPECT_EQ(flowServices().getPopupScreenMgr()->getCurrentScreen(),
            offered == "continue" ? runHost().getContinuePrompt() : runHost().getPostOnlinePrompt());
        // The same answer is sent to either prompt, and the popup has to be left in both cases.
        game->onCommand("appContinueYes");
        ASSERT_TRUE(framesUntil([this] { return !isIn<game::PopupState>(); }));
    }
}

// The system cursor and the steering cursor take turns: in play the first is hidden and the second
// exists, and outside it the other way round. Pausing, resuming and clearing the level are each
// checked.
TEST_F(RunFlow, PlayHidesTheSystemCursorAndEveryWayOutOfPlayShowsItAgain)
{
    reachPlay("Derad");
    EXPECT_FALSE(app.cursorShown) << "the mouse steers in play";
    ASSERT_NE(controller().getSteerCursor(), nullptr);
    EXPECT_EQ(controller().getSteerCursor()->getParent(),
        controller().getGameScreen()->getLayer(game::ScreenLayer::Overlay));

    game->onCommand("gamePause");
    ASSERT_TRUE(isIn<game::PopupState>());
    // Checked with no frame in between, so the cursors change over with the state and not some
    // frames later.
    EXPECT_TRUE(app.cursorShown) << "the pause menu is clicked with the cursor";
    EXPECT_EQ(controller().getSteerCursor(), nullptr);
    // The resume command waits until the pause menu has stopped moving.
    ASSERT_TRUE(framesUntil([this] { return !flowServices().getPopupScreenMgr()->isBusy(); }));
    game->onCommand("pauseResume");
    ASSERT_TRUE(framesUntil([this] { return isIn<GamePlayState>(); }));
    EXPECT_FALSE(app.cursorShown) << "back in play";
    EXPECT_NE(controller().getSteerCursor(), nullptr);

    game->onCommand("gameLevelClear");
    ASSERT_TRUE(isIn<game::LevelEndState>());
    EXPECT_TRUE(app.cursorShown) << "the level-end screen's button";
}

// A direction held when play loses the focus or leaves the pause menu does not go on steering the hero.
TEST_F(RunFlow, LosingTheFocusOrLeavingThePauseMenuLetsGoOfTheHeldDirections)
{
    const struct {
        const char* name;
        std::vector<std::string> commands;
    } cases[] = {
        { "the window loses the focus", { "blur" } },
        { "the pause menu is left", { "gamePause", "pauseResume" } },
    };
    reachPlay("Derad");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case may still be on its way back from the pause menu, and a direction has
        // to be pressed in play.
        ASSERT_TRUE(framesUntil([this] { return isIn<GamePlayState>(); }));
        controller().pressDirection(os::VK_LEFT);
        // Proves that a direction was really held; otherwise the emptiness checked below would say
        // nothing.
        ASSERT_FALSE(controller().getHeldDirections().empty());
        for (const std::string& command : c.commands) {
            // Waits before each command, since the resume command follows a pause whose menu is
            // still coming in.
            ASSERT_TRUE(framesUntil([this] { return !flowServices().getPopupScreenMgr()->isBusy(); }));
            game->onCommand(command);
        }
        EXPECT_TRUE(controller().getHeldDirections().empty());
        // Losing the focus can leave a popup open. It is closed here so that the next case can
        // begin in play.
        if (isIn<game::PopupState>()) {
            ASSERT_TRUE(framesUntil([this] { return !flowServices().getPopupScreenMgr()->isBusy(); }));
            game->onCommand("pauseResume");
        }
    }
}

// A level set is named by its first level: levelSet11 begins at level 11. It is open when that
// level has been reached and the manifest has an entry for it.
TEST_F(RunFlow, AHeroPastLevelTenOpensTheLevelChooserWithTheReachedSetsOpen)
{
    storeActiveUser("Chooser");
    start();
    ASSERT_TRUE(framesUntil([this] { return isIn<game::MainMenuState>(); }, 600));
    // 55 lies beyond level 51, so the last set can be locked only because the manifest has no such
    // level.
    flowServices().getSaveGame()->raiseMaxLevel(GameMode::Normal, 55);
    game->onCommand("newGame");
    // With this much progress, choosing the hero opens the level chooser, where a new player would
    // go straight to loading.
    game->onCommand("heroChooseDerad");
    ASSERT_TRUE(framesUntil([this] { return shows(game->getLevelChooser()); }));
    game::Theme& menu = *flowServices().getMenuTheme();
    auto* first = game->getLevelChooser()->find<engine::ImageButton>("levelSet1");
    auto* eleventh = game->getLevelChooser()->find<engine::ImageButton>("levelSet11");
    auto* beyond = game->getLevelChooser()->find<engine::ImageButton>("levelSet51");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(eleventh, nullptr);
    ASSERT_NE(beyond, nullptr);
    // Both pictures must exist, or the comparisons below could succeed by matching null with null.
    ASSERT_NE(menu.getImage("levelSet1"), nullptr);
    ASSERT_NE(menu.getImage("levelSetLocked"), nullptr);
    // A button shows whichever of its children the selector has chosen, so the picture is read
    // from there. It is null when that child is not an image.
    auto shown = [](engine::ImageButton* button) -> engine::Bitmap* {
        auto* up = dynamic_cast<engine::Image*>(button->getSelector()->getSelected());
        return up ? up->getBitmap() : nullptr;
    };
    EXPECT_EQ(shown(first), menu.getImage("levelSet1"));
    EXPECT_EQ(shown(eleventh), menu.getImage("levelSet11")) << "level 11 is reached";
    EXPECT_EQ(shown(beyond), menu.getImage("levelSetLocked")) << "the manifest has no level 51";
    game->onCommand("chooseLevelSet51");
    // The chooser belongs to the menu state, so an ignored command leaves the state as it was.
    EXPECT_TRUE(isIn<game::MainMenuState>()) << "a set without a level entry is ignored";
    game->onCommand("chooseLevelSet1");
    ASSERT_TRUE(isIn<LevelLoadState>());
    // The first set begins at entry 0 and not at level 1's own entry, so the entries before that
    // level are played too. No level has been counted yet.
    EXPECT_EQ(runHost().getSequenceIndex(), 0);
    EXPECT_EQ(runHost().getLevelNumber(), 0);
}

// The player picked in the user select is the one the next start begins with, a new one included.
TEST_F(RunFlow, ANewPlayerConfirmedWithOkIsActiveAtTheNextStart)
{
    reachMainMenu("Tester");
    game->onCommand("changeUser");
    game->onCommand("newUser");
    auto* box = menuHost().getUserEntry()->find<engine::EditBox>("nameEntry");
    ASSERT_NE(box, nullptr);
    // The characters go straight to the edit box, one call each, as typed input would.
    for (char c : std::string("Abe"))
        box->onChar(c);
    game->onCommand("userEntryDone");
    // Confirming the name leads back to the user select, which has to be settled before OK is
    // sent.
    ASSERT_TRUE(framesUntil([this] {
        return flowServices().getPopupScreenMgr()->getCurrentScreen() == menuHost().getUserSelect()
            && !flowServices().getPopupScreenMgr()->isBusy();
    }));
    game->onCommand("userSelectOk");
    ASSERT_TRUE(framesUntil([this] { return isIn<game::MainMenuState>(); }));
    EXPECT_EQ(flowServices().getSaveGame()->getUserName(), "Abe");
    // The first game is ended completely before another takes its place. The fixture's started
    // flag is cleared by hand because the game was terminated here, so start can run again for the
    // new one.
    game->terminate();
    started = false;
    game = new game::Game;
    start();
    ASSERT_TRUE(framesUntil([this] { return isIn<game::MainMenuState>(); }, 600));
    ASSERT_NE(game::UserManager::instance()->getActiveUser(), nullptr);
    // No user was stored before this second start, so the name can only come from the choice made
    // in the user select.
    EXPECT_EQ(game::UserManager::instance()->getActiveUser()->getName(), "Abe");
}

// The level files and the manifest are outside input: here they come from a folder of loose files beside
// the shipped tree, read once the Game is running.
class RunFlowFromFiles : public RunFlow {
protected:
    // Builds a resource folder whose levels directory holds the given manifest, the given broken
    // level and two shipped levels, with links to the rest of the shipped resources. It then turns
    // the application to that folder. The tests call it once the main menu is reached, so the
    // start itself still uses the archive.
    void useFolder(const std::string& manifest, const std::string& brokenLevel)
    {
        namespace fs = std::filesystem;
        // One folder per test: the tests of this program may run side by side.
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        loose = paths.scratch("run_flow_" + test + "_");
        // A test may call this once per case, so the folder is emptied first. Removing a link does
        // not touch the shipped files it points to.
        fs::remove_all(loose);
        fs::create_directories(loose / "res/levels");
        // The levels directory is left out because it is a real one here; linking it would write
        // the test's files into the shipped tree.
        for (const fs::directory_entry& entry : fs::directory_iterator(paths.tree / "res"))
            if (entry.path().filename() != "levels")
                fs::create_directory_symlink(entry.path(), loose / "res" / entry.path().filename());
        for (const char* level : { "meadow01.xml", "meadowBonus01.xml" })
            fs::copy_file(paths.tree / "res/levels" / level, loose / "res/levels" / level);
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before the game reads it.
        std::ofstream(loose / "res/levels/levelManifestNormal.xml") << manifest;
        std::ofstream(loose / "res/levels/broken.xml") << brokenLevel;
        app.setUseDiskFiles(true);
        app.setBaseDirectory(loose.string() + "/");
    }

    void TearDown() override
    {
        // The game is taken down first, while the files it was reading from still exist.
        RunFlow::TearDown();
        std::filesystem::remove_all(loose);
    }

    std::filesystem::path loose;
};

// Installed while it lives: the message boxes the game shows.
struct RecordingDialogs : os::DialogService {
    RecordingDialogs() { os::setDialogService(this); }
    // Puts back null and not a service installed earlier, so two of these must not overlap.
    ~RecordingDialogs() override { os::setDialogService(nullptr); }
    void showMessage(const std::string& title, const std::string& text, bool) override
    {
        shown.push_back(title + "|" + text);
    }
    std::vector<std::string> shown;
};

// Each case plays a four-entry manifest: a missing theme, a good level, the broken level and
// another good one. The missing theme is only logged and passed over, whereas the broken level
// ends the run, so the last entry is not reached.
TEST_F(RunFlowFromFiles, AThemeThatDoesNotLoadIsSkippedAndABrokenLevelEndsTheRunAtTheMenuWithItsMessage)
{
    const struct {
        const char* why;
        const char* level;
    } cases[] = {
        { "no player spawner",
            "<level name=\"Empty\" type=\"normal\"><maze gridSize=\"11,10\" cellSize=\"47\" "
            "gridOffset=\"6,6\"/><objectList/></level>\n" },
        { "not a level file", "<level><maze gridSize=\"11," },
        { "a level manifest", "<levelManifest><level path=\"res/levels/meadow01.xml\"/></levelManifest>" },
    };
    RecordingDialogs dialogs;
    reachMainMenu();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        dialogs.shown.clear();
        useFolder("<levelManifest><theme path=\"res/Themes/noSuchTheme.xml\"/>"
                  "<level path=\"res/levels/meadow01.xml\"/><level path=\"res/levels/broken.xml\"/>"
                  "<level path=\"res/levels/meadow01.xml\"/></levelManifest>\n",
            c.level);
        // Takes out what was logged so far, so that the checks below look at this case alone.
        app.takeLog();
        game->onCommand("newGame");
        game->onCommand("heroChooseDerad");
        ASSERT_TRUE(playFrames(10.0f, [this] { return isIn<GamePlayState>(); })) << "the first level plays";
        EXPECT_TRUE(app.logContains("noSuchTheme.xml"));
        EXPECT_FALSE(app.logContains("leak detected")) << "the last run's controller had no other holder";
        game->onCommand("gameLevelClear");
        ASSERT_TRUE(isIn<game::LevelEndState>());
        leaveLevelEnd();
        // Waits for loading to end in whatever state, so that a wrong one is reported by the next
        // check and not as a timeout.
        ASSERT_TRUE(playFrames(10.0f, [this] { return !isIn<LevelLoadState>(); }));
        EXPECT_TRUE(isIn<game::MainMenuState>());
        // The broken level was counted when loading reached it, although it was never played.
        EXPECT_EQ(runHost().getLevelNumber(), 2);
        EXPECT_EQ(flowServices().getSaveGame()->getLastLevel(GameMode::Normal), 1)
            << "the continue point stays at the last level played";
        EXPECT_EQ(dialogs.shown, std::vector<std::string> { "Error|Failed to load level" });
        // A continue point left behind would make the next case's new game open the restore prompt
        // instead of the hero chooser.
        flowServices().getSaveGame()->clearLastGame(GameMode::Normal);
    }
}

TEST_F(RunFlowFromFiles, TheBonusRoundAfterTheLastLevelEndsTheRunAtTheMenu)
{
    reachMainMenu();
    useFolder("<levelManifest><theme path=\"res/Themes/meadowTheme.xml\" strParam=\"Meadow\"/>"
              "<level path=\"res/levels/meadow01.xml\"/><bonus path=\"res/levels/meadowBonus01.xml\"/>"
              "</levelManifest>\n",
        "");
    game->onCommand("newGame");
    game->onCommand("heroChooseDerad");
    ASSERT_TRUE(playFrames(10.0f, pastStoryAndHelp([this] { return isIn<GamePlayState>(); })));
    // A level end after the last level ends the run, so the bonus round that follows it is reached by the
    // skip command.
    game->onCommand("gameNextLevel");
    // The entries count from 0: theme 0, level 1, bonus 2. Level 1 is therefore entry 1, and the
    // bonus round is the one after it.
    ASSERT_TRUE(playFrames(20.0f, [this] { return runHost().getSequenceIndex() == entryOf(1) + 1 && isIn<GamePlayState>(); }));
    EXPECT_TRUE(controller().isBonusLevel());
    EXPECT_EQ(runHost().getLevelNumber(), 1) << "a bonus level keeps the level number";
    // The bonus round is left to end by itself. The condition also declines the online score
    // prompt when that comes up on the way, since the run would otherwise wait there.
    ASSERT_TRUE(playFrames(90.0f, pastLevelEnds([this] {
        if (isIn<game::PopupState>() && flowServices().getPopupScreenMgr()->getCurrentScreen() == runHost().getPostOnlinePrompt())
            game->onCommand("postOnlineScoreNo");
        return isIn<game::MainMenuState>();
    })));
    EXPECT_FALSE(flowServices().getSaveGame()->hasLastGame(GameMode::Normal))
        << "the finished run leaves no continue point";
    EXPECT_EQ(flowServices().getSaveGame()->getMaxLevel(GameMode::Normal), 1);
    ASSERT_TRUE(framesUntil([this] { return shows(menuHost().getMainMenu()); }));
    // The controller outlives the run, so it can still be asked at the menu.
    EXPECT_TRUE(controller().getObjects().empty()) << "the menu empties the last level";
}

// Looks on from the given entry: themes and stories that will not be shown are passed over, and a
// level found that way gets the map. A bonus round, a help page or a story that is shown comes
// first and rules it out, as does running past the last entry or starting outside the list.
TEST_F(RunFlowFromFiles, TheMapComesBeforeALevelWhoseWayIsOnlyThemesAndStoriesNotShown)
{
    const struct {
        const char* hero;
        const char* entries;
        int32_t index;
        bool map;
    } cases[] = {
        { "Derad", "<theme path=\"t\"/><level path=\"l\"/>", 0, true },
        { "Derad", "<level path=\"l\"/>", 0, true },
        { "Derad", "<bonus path=\"b\"/><level path=\"l\"/>", 0, false },
        { "Derad", "<helpScreen path=\"h\"/><level path=\"l\"/>", 0, false },
        { "Derad", "<story path=\"chapter2.xml\"/><level path=\"l\"/>", 0, false },
        { "Derad", "<theme path=\"t\"/><story path=\"noSuchStory.xml\"/><level path=\"l\"/>", 0, true },
        { "Doc", "<story path=\"chapter2.xml\"/><level path=\"l\"/>", 0, true },
        { "Derad", "<theme path=\"t\"/><theme path=\"u\"/>", 0, false },
        { "Derad", "<level path=\"l\"/>", 1, false },
        { "Derad", "<level path=\"l\"/>", -1, false },
    };
    reachMainMenu();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.hero) + " " + c.entries + " at " + std::to_string(c.index));
        useFolder(std::string("<levelManifest>") + c.entries + "</levelManifest>\n", "");
        // The manifest is loaded directly and no run is started, so only the decision itself is
        // tested.
        ASSERT_TRUE(runHost().getLevelManifest().load("res/levels/levelManifestNormal.xml"));
        // The hero matters for stories: the chapter2.xml scene is shown to Derad, which rules out
        // the map, but not to Doc, who gets it.
        runHost().setHeroName(c.hero);
        EXPECT_EQ(LevelLoadState::showsMap(*game, c.index), c.map);
    }
}

} // namespace
