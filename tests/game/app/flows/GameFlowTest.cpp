/*
 * Drives the game's states frame by frame over a test fixture and checks which state, screen and
 * saved values each command leads to. Loading runs a table of steps and hands over to the main
 * menu; from there commands open popups, which close over several frames and return to the state
 * they were opened with or to a fresh menu. Tests therefore send a command, run frames until the
 * screen managers are idle, and only then look at the result. States and controllers made here are
 * held in a Ref, so a test can still read them after the flow has left them.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "GameFixture.h"
#include "engine/core/Exception.h"
#include "engine/ui/Fader.h"
#include "game/app/flows/LoadingState.h"
#include "game/app/flows/MainMenuState.h"
#include "game/app/flows/PopupState.h"
#include "support/LoopbackHttpServer.h"

namespace {

using game::GameMode;
using game::GameState;
using game::LoadingStep;
using game::PopupState;

// Stands in for a state outside the menus: counts its enters and records what reaches it.
class RecordingState : public GameState {
public:
    using GameState::GameState;
    // Coming back from a popup enters the state again, so the count tells a return from a first
    // switch.
    void enter() override { ++enters; }
    void onCommand(const std::string& text) override { commands.push_back(text); }
    int32_t enters = 0;
    std::vector<std::string> commands;
};

// Adds to the game fixture a loading table that can be watched and short cuts to the current
// state. The fake steps write into built and order, so those two have to outlive the loading state
// that runs them.
class GameFlow : public test::GameFixture {
protected:
    // The real table with its progress values, every builder replaced by one that records its run.
    std::vector<LoadingStep> fakeSteps()
    {
        // Names and progress values stay those of the real table, so checks on the load bar and on
        // log lines still test real data.
        std::vector<LoadingStep> steps = game->loadingSteps();
        // Sized before the closures are made, since they index into built later. Calling this
        // again clears built but leaves order as it was.
        built.assign(steps.size(), false);
        for (size_t i = 0; i < steps.size(); ++i) {
            // vector<bool> hands out a proxy object, so the cast makes the closure return a plain
            // bool.
            steps[i].isBuilt = [this, i] { return static_cast<bool>(built[i]); };
            steps[i].build = [this, i] {
                built[i] = true;
                order.push_back(static_cast<int32_t>(i));
            };
        }
        return steps;
    }

    // The cast gives null for a state of another type, so this also tells when a switch has not
    // happened yet.
    bool isMainMenu() { return dynamic_cast<game::MainMenuState*>(game->getCurrentState()) != nullptr; }
    bool isPopup() { return dynamic_cast<PopupState*>(game->getCurrentState()) != nullptr; }
    // Null unless a popup is the current state, so it may be dereferenced only while one is open
    // or closing.
    PopupState* popup() { return dynamic_cast<PopupState*>(game->getCurrentState()); }

    // Started and loaded over the empty folder with a stored player: every screen exists, without content.
    void reachMainMenu()
    {
        storeActiveUser("Tester");
        start();
        // ASSERT returns from this helper only; the test that called it goes on after a failure
        // here.
        ASSERT_TRUE(framesUntil([this] { return isMainMenu(); }));
        // The menu state is current before its screen has finished its transition, so the wait for
        // an idle screen manager is separate.
        ASSERT_TRUE(framesUntil([this] { return !flowServices().getScreenMgr()->isBusy(); }));
    }

    void settlePopups()
    {
        // The result is dropped: popups that stay busy have to show up in the checks that follow.
        framesUntil([this] { return !flowServices().getPopupScreenMgr()->isBusy(); });
    }

    // One flag for each table row, set when its fake build runs.
    std::vector<bool> built;
    // Row indices in the order their builds ran, so it shows both how many steps ran and in what
    // sequence.
    std::vector<int32_t> order;
};

TEST_F(GameFlow, LoadingWaitsASecondAndAnIdleScreenManagerThenBuildsOneStepAFrame)
{
    start();
    ASSERT_EQ(game->getLoadBarFill(), 0);
    // Replaces the loading state that start() installed, so the real builders do not do the work
    // in this test.
    flowServices().switchState(new game::LoadingState(game.get(), *game, fakeSteps()));
    // Valid only after fakeSteps(), which gives built the size of the table.
    const size_t steps = built.size();
    // The checks below stop at ten steps and then go on to the end, which needs a table clearly
    // longer than ten.
    ASSERT_GE(steps, 20u);
    // The splash fades in for half a second, so only the delay holds the steps back.
    for (int32_t i = 0; i < 9; ++i)
        frame();
    EXPECT_TRUE(order.empty()) << "a step ran before 1.0 s";
    // Crosses the one second mark. Exactly one step may run, however far the frame overshoots it.
    frame(0.2f);
    ASSERT_EQ(order.size(), 1u);

    // A busy screen manager holds the next step back.
    engine::Ref<engine::TransitionScreen> other = new engine::TransitionScreen;
    // One half-second fader serves both directions, which keeps the screen manager busy long
    // enough to be observed.
    engine::Ref<engine::Fader> fade = new engine::AlphaFader(0.5f);
    other->setTransitions(fade.get(), fade.get());
    flowServices().getScreenMgr()->queueScreen(other.get(), 0.0f);
    const size_t before = order.size();
    // A frame of zero length updates the loading state without moving the fade on, so the manager
    // is surely still busy.
    frame(0.0f);
    EXPECT_EQ(order.size(), before);
    ASSERT_TRUE(framesUntil([this] { return !flowServices().getScreenMgr()->isBusy(); }));

    // With one step a frame the loop stops at exactly ten, where the bar must stand at 0.4 of its
    // width, cut to a whole number.
    while (order.size() < 10)
        frame();
    EXPECT_EQ(game->getLoadBarFill(), static_cast<int32_t>(kBarWidth * 0.4f));
    while (order.size() < steps)
        frame();
    EXPECT_EQ(game->getLoadBarFill(), kBarWidth);
    for (size_t i = 0; i < steps; ++i)
        EXPECT_EQ(order[i], static_cast<int32_t>(i)) << "one step a frame, in table order";
    // The last step and the hand-over are separate frames: after the final build the loading state
    // needs one more update to switch.
    frame();
    EXPECT_TRUE(isMainMenu());
    EXPECT_EQ(game->getLoadBarFill(), kBarWidth) << "the hand-over does not touch the load bar";
}

TEST_F(GameFlow, AThrowingStepIsLoggedAndTheLoadingGoesOn)
{
    start();
    std::vector<LoadingStep> steps = fakeSteps();
    // This replacement neither sets built[5] nor adds to order, so row 5 never counts as built and
    // the loading must still get past it.
    steps[5].build = [] { throw engine::Exception("Error parsing string table\n"); };
    flowServices().switchState(new game::LoadingState(game.get(), *game, std::move(steps)));
    ASSERT_TRUE(framesUntil([this] { return isMainMenu(); }));
    // The log line joins the name of the table row, "menu strings", with the text of the
    // exception.
    EXPECT_TRUE(app.logContains("menu strings failed: Error parsing string table"));
    // Only the throwing row is absent: with n rows, n - 1 indices were recorded.
    EXPECT_EQ(order.size(), built.size() - 1);
}

TEST_F(GameFlow, TheRealTableReachesTheMainMenuWithEveryFileMissing)
{
    reachMainMenu();
    EXPECT_EQ(game->getLoadBarFill(), kBarWidth);
    EXPECT_NE(game->getOptionsMenu(), nullptr);
    EXPECT_NE(flowServices().getMusicPlayer(), nullptr);
    EXPECT_EQ(flowServices().getScreenMgr()->getCurrentScreen(), menuHost().getMainMenu());
    // With no string table loaded, a lookup gives the fixed placeholder instead of failing.
    EXPECT_EQ(flowServices().getString("versionFormat"), game::StringTable::kMissingString);
    EXPECT_NE(game->getMonsterManifest(), nullptr) << "the Game holds a monster manifest before any run";
}

TEST_F(GameFlow, TheLastStepsBuildTheMonsterManifestTheLevelThemeAndTheMusicPlayer)
{
    std::vector<std::string> names;
    for (const LoadingStep& step : game->loadingSteps())
        names.push_back(step.name);
    // Keeps end() - 4 below inside the vector.
    ASSERT_GE(names.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(names.end() - 4, names.end()),
        (std::vector<std::string> { "level-end bonus screen", "monster manifest", "level theme", "music player" }));
}

TEST_F(GameFlow, OptionsOpensOverTheDimmedMenuAndDoneEntersTheSameMenuStateAgain)
{
    reachMainMenu();
    // Kept only to compare addresses later, which shows that the popup brings back the same object
    // and not a new menu state.
    GameState* menu = game->getCurrentState();
    game->onCommand("options");
    ASSERT_TRUE(isPopup());
    engine::ScreenMgr* screens = flowServices().getScreenMgr();
    EXPECT_EQ(screens->getColorMode(), engine::ColorMode::Additive);
    // A negative additive colour takes 0.2 off the channel, and that is what dims the menu.
    EXPECT_FLOAT_EQ(screens->getColor().r, -0.2f);
    EXPECT_TRUE(screens->getBlockFlags() & engine::Component::Input);
    // The popup manager hangs in the scene only while a popup is up; the end of this test checks
    // that it is taken out again.
    EXPECT_TRUE(flowServices().getRootScene()->hasChild(flowServices().getPopupScreenMgr()));
    settlePopups();
    EXPECT_EQ(flowServices().getPopupScreenMgr()->getCurrentScreen(), game->getOptionsMenu());

    game->onCommand("done");
    // "done" only starts the closing; the popup stays the current state until it has left the
    // screen.
    ASSERT_TRUE(popup()->isClosing());
    // Until the popup has left, the menu below takes no input.
    frame(0.0f);
    EXPECT_TRUE(isPopup());
    EXPECT_TRUE(screens->getBlockFlags() & engine::Component::Input);
    ASSERT_TRUE(framesUntil([this] { return !isPopup(); }));
    EXPECT_EQ(game->getCurrentState(), menu) << "the popup returns to the state that opened it";
    EXPECT_FALSE(screens->getBlockFlags() & engine::Component::Input);
    EXPECT_EQ(screens->getColorMode(), engine::ColorMode::None);
    EXPECT_FALSE(flowServices().getRootScene()->hasChild(flowServices().getPopupScreenMgr()));
}

// A display without a window manager cannot grant full screen: the game plays in a window for the session
// and the player's stored choice stays, through the loading and a later change of the display's mode.
TEST_F(GameFlow, AFullScreenTheDisplayCannotGrantKeepsThePlayersChoice)
{
    // The choice is stored and the refusal set up before the start, so the loading already meets a
    // window where full screen was asked for.
    settingsKey()->setInt("FullScreen", 1);
    app.refuseFullScreen = true;
    app.setFullScreen(true);
    reachMainMenu();
    EXPECT_TRUE(flowServices().getSettings()->isFullScreen());
    app.maximizeCommandSignal.fire();
    // The application's actual mode and the stored setting are two values: the first is false here
    // while the second stays true.
    EXPECT_FALSE(app.isFullScreen());
    EXPECT_TRUE(flowServices().getSettings()->isFullScreen());
}

TEST_F(GameFlow, PauseMenuLeadsToOptionsAndTheExitConfirmationAndBack)
{
    reachMainMenu();
    engine::Ref<RecordingState> play = new RecordingState(game.get());
    flowServices().switchState(play.get());
    // The second argument is the state the popup goes back to when it closes.
    flowServices().openPopup(runHost().getPauseMenu(), play.get());
    engine::ScreenMgr* popups = flowServices().getPopupScreenMgr();
    settlePopups();

    // The rows build on each other and must run in this order: "done" and "gameExitNo" lead back
    // to the pause menu only because the row before each opened its screen from there.
    const struct {
        const char* command;
        engine::TransitionScreen* shown;
    } steps[] = {
        {"pauseOptions", game->getOptionsMenu()},
        {"done", runHost().getPauseMenu()},
        {"pauseSaveQuit", runHost().getGameExitConfirm()},
        {"gameExitNo", runHost().getPauseMenu()},
    };
    for (const auto& step : steps) {
        game->onCommand(step.command);
        settlePopups();
        EXPECT_EQ(popups->getCurrentScreen(), step.shown) << step.command;
        EXPECT_TRUE(isPopup()) << step.command;
    }
    game->onCommand("pauseResume");
    ASSERT_TRUE(framesUntil([this] { return !isPopup(); }));
    EXPECT_EQ(game->getCurrentState(), play.get());
    // One enter comes from switchState above, the second from the popup's return.
    EXPECT_EQ(play->enters, 2);
}

TEST_F(GameFlow, AnExitConfirmationOpenedDirectlyClosesOnNo)
{
    reachMainMenu();
    engine::Ref<RecordingState> play = new RecordingState(game.get());
    // No pause menu lies beneath this popup, so "No" has nothing to go back to and closes it,
    // unlike in the test before.
    flowServices().openPopup(runHost().getGameExitConfirm(), play.get());
    settlePopups();
    game->onCommand("gameExitNo");
    EXPECT_TRUE(popup()->isClosing());
    ASSERT_TRUE(framesUntil([this] { return !isPopup(); }));
    EXPECT_EQ(game->getCurrentState(), play.get());
}

TEST_F(GameFlow, LeavingARunFromThePopupReturnsToAFreshMainMenu)
{
    reachMainMenu();
    engine::Ref<RecordingState> play = new RecordingState(game.get());
    // Any index other than 0 will do, so that the reset is visible.
    runHost().setSequenceIndex(4);
    flowServices().openPopup(runHost().getGameExitConfirm(), play.get());
    game->onCommand("gameExitYes");
    // The reset happens within the command itself, before the popup has begun to leave.
    EXPECT_EQ(runHost().getSequenceIndex(), 0);
    ASSERT_TRUE(framesUntil([this] { return !isPopup(); }));
    EXPECT_TRUE(isMainMenu());
    // The state handed to openPopup is passed over: the main menu takes its place as the popup's
    // destination.
    EXPECT_EQ(play->enters, 0);
}

// After the post-online prompt the fresh main menu shows the online table of the mode for "Yes"; for "No"
// with nothing entered in the local table, the menu itself.
TEST_F(GameFlow, TheOnlineAnswerLeadsToTheOnlineTableOfTheMode)
{
    const struct {
        const char* answer;
        bool table;
    } cases[] = { { "postOnlineScoreYes", true }, { "postOnlineScoreNo", false } };
    reachMainMenu();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        runHost().setMode(GameMode::Retro);
        engine::Ref<RecordingState> play = new RecordingState(game.get());
        flowServices().openPopup(runHost().getPostOnlinePrompt(), play.get());
        game->onCommand(c.answer);
        // Both conditions are needed: once the popup is gone, the menu state still has a screen
        // transition to finish.
        ASSERT_TRUE(framesUntil([this] { return !isPopup() && !flowServices().getScreenMgr()->isBusy(); }));
        ASSERT_TRUE(isMainMenu());
        EXPECT_EQ(play->enters, 0);
        engine::TransitionScreen* shown = flowServices().getScreenMgr()->getCurrentScreen();
        if (c.table) {
            ASSERT_EQ(shown, highScoreHost().getHighScoreScreen());
            EXPECT_TRUE(highScoreHost().getHighScoreScreen()->isGlobal());
            EXPECT_EQ(highScoreHost().getHighScoreScreen()->getMode(), GameMode::Retro);
            // Leaves the table again so that the next case starts from the plain menu.
            game->onCommand("highScoreDone");
            ASSERT_TRUE(framesUntil([this] { return !flowServices().getScreenMgr()->isBusy(); }));
        } else {
            EXPECT_EQ(shown, menuHost().getMainMenu());
        }
    }
}

// A run that runs past its last entry enters its score into the local table of the mode, which the main
// menu then shows; a run without points goes straight to the menu. Either way the continue point goes.
TEST_F(GameFlow, TheEndOfARunEntersItsScoreInTheLocalTable)
{
    const struct {
        int32_t score;
        bool table;
    } cases[] = { { 750, true }, { 0, false } };
    reachMainMenu();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.score);
        runHost().setMode(GameMode::Normal);
        engine::Ref<game::PlayController> controller = game->makeController(GameMode::Normal);
        controller->getPlayerState()->addScore(c.score, false);
        game->setPlayController(controller.get());
        runHost().setLevelNumber(7);
        // Plants a continue point, and the ASSERT below proves it is there, so its absence
        // afterwards shows that the run's end removed it.
        flowServices().getSaveGame()->setLastLevel(GameMode::Normal, 7);
        flowServices().getSaveGame()->setLastScore(GameMode::Normal, 100);
        ASSERT_TRUE(flowServices().getSaveGame()->hasLastGame(GameMode::Normal));
        // Stands on the last entry, so a single advance runs past the end and the index wraps to
        // 0.
        runHost().setSequenceIndex(runHost().getLevelManifest().getEntryCount() - 1);
        runHost().advanceLevelSequence();
        EXPECT_EQ(runHost().getSequenceIndex(), 0);
        EXPECT_FALSE(flowServices().getSaveGame()->hasLastGame(GameMode::Normal));
        ASSERT_TRUE(framesUntil([this] { return !flowServices().getScreenMgr()->isBusy(); }));
        ASSERT_TRUE(isMainMenu());
        engine::TransitionScreen* shown = flowServices().getScreenMgr()->getCurrentScreen();
        if (c.table) {
            ASSERT_EQ(shown, highScoreHost().getHighScoreScreen());
            EXPECT_FALSE(highScoreHost().getHighScoreScreen()->isGlobal());
            game::HighScoreList* local = highScoreHost().getHighScoreScreen()->getLocalList(GameMode::Normal);
            // A highlight of 0 or more names the row just entered, and the check guards the
            // getEntry call that uses it as an index.
            ASSERT_GE(local->getHighlight(), 0);
            EXPECT_EQ(local->getEntry(local->getHighlight())->getSortValue(), 750);
            game->onCommand("highScoreDone");
            ASSERT_TRUE(framesUntil([this] { return !flowServices().getScreenMgr()->isBusy(); }));
        } else {
            EXPECT_EQ(shown, menuHost().getMainMenu());
        }
        // Takes the finished run out of the game before the next case sets its own controller.
        game->setPlayController(nullptr);
    }
}

// A bonus level keeps the number of the level before it; its result is not that level's, so it records
// neither a medal nor a continue point, and announces no unlock.
TEST_F(GameFlow, ABonusLevelRecordsNoResult)
{
    const struct {
        game::LevelType type;
        int32_t lastLevel;
        int32_t lastScore;
        // The medal as a number: Bronze, seeded below, reads as 1 and Gold as 3.
        int32_t medal;
    } cases[] = { { game::LevelType::Normal, 7, 4000, 3 }, { game::LevelType::Bonus, 6, 1000, 1 } };
    reachMainMenu();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(game::levelTypeName(c.type)));
        game::SaveGame* save = flowServices().getSaveGame();
        // Seeded in each pass, because the save game still holds what the previous case recorded.
        save->setLastLevel(GameMode::Normal, 6);
        save->setLastScore(GameMode::Normal, 1000);
        save->setLevelMedal(GameMode::Normal, 6, game::Medal::Bronze);
        runHost().setMode(GameMode::Normal);
        // The medal lands on level 6 while the continue point becomes level 7: the run's number is
        // already that of the next level when the result is recorded.
        runHost().setLevelNumber(7);
        engine::Ref<game::PlayController> controller = game->makeController(GameMode::Normal);
        controller->setType(c.type);
        game->setPlayController(controller.get());
        game::PlayerState* player = controller->getPlayerState();
        player->addScore(4000, false);
        player->beginLevel(game::Medal::None);
        // These 2000 points come after beginLevel and are not in the recorded score: the normal
        // case expects 4000, not 6000.
        player->addScore(2000, true);
        player->setMedal(game::Medal::Gold);
        player->setUnlockedHero("Rizzo");
        runHost().recordLevelResult(*player);
        EXPECT_EQ(save->getLastLevel(GameMode::Normal), c.lastLevel);
        EXPECT_EQ(save->getLastScore(GameMode::Normal), c.lastScore);
        EXPECT_EQ(static_cast<int32_t>(save->getLevelMedal(GameMode::Normal, 6)), c.medal);
        if (c.type == game::LevelType::Bonus) {
            // Recording a bonus level clears the hero's name, so there is nothing left to
            // announce.
            EXPECT_EQ(player->getUnlockedHero(), "");
        }
        game->setPlayController(nullptr);
    }
}

TEST_F(GameFlow, QuitAsksThenQuits)
{
    reachMainMenu();
    game->onCommand("quit");
    ASSERT_TRUE(isPopup());
    settlePopups();
    EXPECT_EQ(flowServices().getPopupScreenMgr()->getCurrentScreen(), menuHost().getAppQuitConfirm());
    // Asking must not quit yet; the test application collects exit codes in a list, where the
    // confirmed quit then shows as a single 0.
    EXPECT_TRUE(app.quitCodes.empty());
    game->onCommand("appQuitFinal");
    EXPECT_EQ(app.quitCodes, std::vector<int32_t>{0});
}

TEST_F(GameFlow, DeactivationSendsBlurAndActivationSendsNothing)
{
    reachMainMenu();
    engine::Ref<RecordingState> state = new RecordingState(game.get());
    flowServices().switchState(state.get());
    // Activation fires first, so a command sent for it would stand before "blur" in the list and
    // fail the comparison.
    app.activateSignal.fire(true);
    app.activateSignal.fire(false);
    EXPECT_EQ(state->commands, std::vector<std::string>{"blur"});
}

TEST_F(GameFlow, AnUnknownActionChangesNothing)
{
    reachMainMenu();
    GameState* menu = game->getCurrentState();
    game->onCommand("noSuchAction");
    // Action names are matched by case: "options" opens the popup, "Options" does nothing.
    game->onCommand("Options");
    EXPECT_EQ(game->getCurrentState(), menu);
}

} // namespace

namespace {

TEST_F(GameFlow, InitInstallsTheGameAndTerminateTakesItOut)
{
    // The fixture has made the game by now, but the instances appear only with start().
    EXPECT_EQ(game::Game::instance(), nullptr);
    EXPECT_EQ(game::GameServices::instance(), nullptr);
    start();
    EXPECT_EQ(game::Game::instance(), game.get());
    EXPECT_EQ(game::GameServices::instance(), game.get());
    EXPECT_NE(dynamic_cast<game::LoadingState*>(game->getCurrentState()), nullptr);
    game->onCommand("options");
    EXPECT_FALSE(isPopup()) << "the loading state takes no menu actions";
    game->terminate();
    // terminate() was called directly here, so the fixture's flag is brought in line with it.
    started = false;
    EXPECT_EQ(game::GameServices::instance(), nullptr);
    EXPECT_EQ(flowServices().getRootScene()->getChildCount(), 0u);
}

// "Yes" on the post-online prompt sends the run's score to the score service (here a loopback server that
// records what reaches it), besides showing the online table.
TEST_F(GameFlow, AnsweringYesSendsTheScoreToTheOnlineService)
{
    // Both spellings are set, so a proxy configured in the environment does not catch the request
    // to the loopback server.
    setenv("no_proxy", "*", 1);
    setenv("NO_PROXY", "*", 1);
    test::LoopbackHttpServer server([](const std::string&) {
        return test::LoopbackHttpServer::Reply { test::LoopbackHttpServer::reply(200, "") };
    });
    // Has to be stored before reachMainMenu(), which starts the game.
    settingsKey()->setString("ScoreServiceURL", server.url("/"));
    reachMainMenu();
    runHost().setMode(game::GameMode::Normal);
    engine::Ref<game::PlayController> controller = game->makeController(game::GameMode::Normal);
    controller->getPlayerState()->addScore(750, false);
    game->setPlayController(controller.get());
    engine::Ref<RecordingState> play = new RecordingState(game.get());
    flowServices().openPopup(runHost().getPostOnlinePrompt(), play.get());
    game->onCommand("postOnlineScoreYes");
    // Counts only requests for the submission path, so other traffic to the server does not
    // disturb the result.
    const auto submissions = [&server] {
        int32_t count = 0;
        for (const std::string& head : server.requests())
            count += head.find("/addglobalhs.jsp?") != std::string::npos;
        return count;
    };
    // Waits at most 500 times 10 ms, or 5 seconds. No frames run meanwhile, so the submission must
    // go out without the game loop's help.
    for (int i = 0; i < 500 && submissions() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(submissions(), 1);
    ASSERT_TRUE(framesUntil([this] { return !isPopup() && !flowServices().getScreenMgr()->isBusy(); }));
    game->setPlayController(nullptr);
}

} // namespace
