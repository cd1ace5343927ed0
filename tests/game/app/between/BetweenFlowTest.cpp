// The between-level screens reached through the Game: the score screen from the main menu with its table
// switches and the reset popup, the local tables kept across starts, the story screen's menu controls and
// the story scene state, the help screen's tips box, the maps, and the level end without a running level.

#include <gtest/gtest.h>

#include <string>

#include "GameFixture.h"
#include "engine/ui/Checkbox.h"
#include "game/app/between/BetweenStates.h"
#include "game/app/flows/MainMenuState.h"
#include "game/app/flows/PopupState.h"
#include "game/app/scores/HighScoreEntry.h"
#include "game/app/scores/HighScoreStore.h"

namespace {

using game::GameMode;
using game::HighScoreEntry;
using game::HighScoreList;
using game::ListState;

// Drives a whole game by commands and looks at which state is current and which screen is shown.
// reachMainMenu() prepares the store, starts the game and waits for the menu; after a command that
// changes screens a test calls settle() before it looks at the result.
class BetweenFlow : public test::GameFixture {
protected:
    bool isMainMenu() { return dynamic_cast<game::MainMenuState*>(game->getCurrentState()) != nullptr; }
    // Null when the current state is not a popup, so tests assert on it before they use it.
    game::PopupState* popup() { return dynamic_cast<game::PopupState*>(game->getCurrentState()); }
    engine::TransitionScreen* shown() { return flowServices().getScreenMgr()->getCurrentScreen(); }

    // Runs frames until neither the main nor the popup screen manager is busy. Both are needed,
    // because popups are shown by a manager of their own. It reports nothing itself; the checks
    // after it tell whether the right screen arrived.
    void settle()
    {
        framesUntil([this] { return !flowServices().getScreenMgr()->isBusy() && !flowServices().getPopupScreenMgr()->isBusy(); });
    }

    // A stored player, and a score service address the store refuses, so no table goes online.
    void reachMainMenu()
    {
        // The user and the address are stored before start(), so that the game finds them as it
        // comes up. An ASSERT that fails in here returns from this helper only, not from the test
        // that called it.
        storeActiveUser("Tester");
        engine::Ref<engine::RegistryKey> settings = settingsKey();
        ASSERT_TRUE(settings);
        settings->setString("ScoreServiceURL", "offline");
        start();
        ASSERT_TRUE(framesUntil([this] { return isMainMenu(); }));
        settle();
    }

    // Indexes count from 0, while the messages in these tests count rows from 1. An entry of
    // another type gives null.
    HighScoreEntry* row(HighScoreList& list, int32_t index)
    {
        return dynamic_cast<HighScoreEntry*>(list.getEntry(index));
    }
};

TEST_F(BetweenFlow, ScoresShowsTheLocalTableOfTheModeAndTheSwitchesPickTheOtherTables)
{
    reachMainMenu();
    game::HighScoreScreen* scores = highScoreHost().getHighScoreScreen();
    ASSERT_NE(scores, nullptr);
    game->onCommand("scores");
    settle();
    EXPECT_EQ(shown(), scores);
    EXPECT_EQ(scores->getMode(), GameMode::Normal);
    EXPECT_FALSE(scores->isGlobal());
    HighScoreList& normal = *scores->getLocalList(GameMode::Normal);
    ASSERT_EQ(normal.getCount(), game::HighScoreScreen::kDefaultRows);
    EXPECT_EQ(row(normal, 0)->getName(), "DOCTOR OTTUM");
    EXPECT_EQ(normal.getHighlight(), 0) << "the defaults' last insert, row 1";

    // Mode and scope are separate switches: Retro and then Global gives the online Retro table,
    // and each must be switched back by its own command. They act at once, so no settle() is
    // needed between them.
    game->onCommand("highScoreRetro");
    EXPECT_EQ(scores->getMode(), GameMode::Retro);
    game->onCommand("highScoreGlobal");
    EXPECT_TRUE(scores->isGlobal());
    EXPECT_EQ(scores->getOnlineList(GameMode::Retro)->getState(), ListState::Error)
        << "an unusable service address";
    game->onCommand("highScoreNormal");
    game->onCommand("highScoreLocal");
    EXPECT_EQ(scores->getMode(), GameMode::Normal);
    EXPECT_FALSE(scores->isGlobal());

    game->onCommand("highScoreDone");
    settle();
    EXPECT_EQ(shown(), menuHost().getMainMenu());
}

TEST_F(BetweenFlow, TheResetPopupEmptiesTheTablesAndTheMenuShowsTheLocalTableAgain)
{
    reachMainMenu();
    game::HighScoreScreen* scores = highScoreHost().getHighScoreScreen();
    // No name is passed: the entry takes that of the active user stored by reachMainMenu(). 250000
    // points put it above the default rows, at index 0.
    ASSERT_TRUE(scores->addLocalScore(GameMode::Normal, 250000, 7));
    ASSERT_EQ(row(*scores->getLocalList(GameMode::Normal), 0)->getName(), "Tester");
    // This command only opens the confirmation; the tables are emptied by the confirm command
    // below.
    game->onCommand("highScoreReset");
    settle();
    ASSERT_NE(popup(), nullptr);
    EXPECT_EQ(flowServices().getPopupScreenMgr()->getCurrentScreen(), highScoreHost().getHighScoreResetConfirm());

    game->onCommand("highScoreResetConfirm");
    ASSERT_TRUE(framesUntil([this] { return isMainMenu(); }));
    settle();
    EXPECT_EQ(shown(), scores) << "the main menu entered again shows the local table";
    EXPECT_EQ(row(*scores->getLocalList(GameMode::Normal), 0)->getName(), "DOCTOR OTTUM");
    // The count is back to the default rows alone, so the added entry is gone and the defaults
    // were not added a second time.
    EXPECT_EQ(scores->getLocalList(GameMode::Normal)->getCount(), game::HighScoreScreen::kDefaultRows);
    EXPECT_EQ(scores->getLocalList(GameMode::Normal)->getHighlight(), 0)
        << "the refilled defaults' last insert, row 1";
}

TEST_F(BetweenFlow, ALocalScoreIsThereAtTheNextStart)
{
    reachMainMenu();
    ASSERT_TRUE(highScoreHost().getHighScoreScreen()->addLocalScore(GameMode::Retro, 7777, 3));
    // The first game is ended before the second is made, so the score can reach the second one
    // only through the store.
    game->terminate();
    started = false;

    game = new game::Game;
    start();
    ASSERT_TRUE(framesUntil([this] { return isMainMenu(); }));
    // Below the default rows of 10000 to 8000 points.
    HighScoreList& retro = *highScoreHost().getHighScoreScreen()->getLocalList(GameMode::Retro);
    ASSERT_EQ(retro.getCount(), game::HighScoreScreen::kDefaultRows + 1);
    // Index 5 is the first place after the default rows, so it has to move if kDefaultRows
    // changes.
    EXPECT_EQ(row(retro, 5)->getPoints(), 7777);
    EXPECT_EQ(row(retro, 5)->getName(), "Tester");
}

TEST_F(BetweenFlow, TheMenuDrivesTheStoryScreenAndAStorySceneStartsOnceTheScreensAreIdle)
{
    reachMainMenu();
    game::StoryScreen* story = runHost().getStoryScreen();
    ASSERT_NE(story, nullptr);
    // The command changes the story screen's state directly, so it is checked without running a
    // frame.
    game->onCommand("storyScrTransOut");
    EXPECT_EQ(story->getStoryState(), game::StoryScreen::Outro);

    runHost().enterStory();
    auto* scene = dynamic_cast<game::StorySceneState*>(game->getCurrentState());
    ASSERT_NE(scene, nullptr);
    // Held: a story without steps for the menu's hero ends at once and the flow moves on.
    engine::Ref<game::StorySceneState> held = scene;
    // The scene state is current as soon as enterStory() returns, but its story has to wait until
    // the screens have finished moving.
    EXPECT_FALSE(scene->getStory()->isStarted());
    settle();
    // settle() stops as soon as the screens are idle; one more frame gives the scene state its
    // turn to notice that and start the story.
    frame();
    EXPECT_EQ(shown(), story);
    EXPECT_TRUE(scene->getStory()->isStarted());
}

TEST_F(BetweenFlow, TheHelpScreensTipsBoxIsStoredNegated)
{
    reachMainMenu();
    // In the two rows with a box the setting starts as the opposite of the expected result, so the
    // result can only come from the box. The row without a box starts and ends with the same
    // value.
    const struct {
        const char* name;
        bool hasBox;
        bool ticked;
        bool tipsBefore;
        bool tipsAfter;
    } cases[] = {
        { "ticked turns the tips off", true, true, true, false },
        { "unticked keeps them on", true, false, false, true },
        { "no box leaves the setting", false, false, false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        flowServices().getSettings()->setTipsEnabled(c.tipsBefore);
        engine::Ref<engine::TransitionScreen> help = new engine::TransitionScreen;
        if (c.hasBox) {
            engine::Ref<engine::Checkbox> box = new engine::Checkbox;
            box->setChecked(c.ticked);
            help->addChild(box.get());
            // The box is a child of the screen and is also registered by name; the name is what
            // ties it to the tips setting.
            help->registerComponent(box.get(), "tipsEnabledCheck");
        }
        flowServices().switchState(new game::HelpScreenState(game.get(), *game, help.get()));
        settle();
        EXPECT_EQ(shown(), help.get());
        game->onCommand("helpScreenDone");
        EXPECT_EQ(flowServices().getSettings()->isTipsEnabled(), c.tipsAfter);
        // The stored value is checked only where there is a box. Without one, the store may still
        // hold what an earlier case saved.
        if (c.hasBox) {
            EXPECT_EQ(settingsKey()->getInt("TipsEnabled", -1), c.tipsAfter ? 1 : 0) << "saved at once";
        }
    }
}

TEST_F(BetweenFlow, TheMapCommandsShowTheTrophyMapAndTheMapEditor)
{
    reachMainMenu();
    game->onCommand("displayTrophyMap");
    settle();
    ASSERT_EQ(shown(), menuHost().getTrophyMapScreen());
    EXPECT_EQ(menuHost().getTrophyMapScreen()->getLevel(), 1) << "no saved run shows level 1";
    game->onCommand("levelMapRetro");
    settle();
    // The trophy map stays the shown screen, so the command must not lead back to the menu or open
    // a second map.
    EXPECT_EQ(shown(), menuHost().getTrophyMapScreen()) << "the shown trophy map switches its levels only";
    game->onCommand("mapTrophyDone");
    settle();
    EXPECT_EQ(shown(), menuHost().getMainMenu());

    game->onCommand("mapEdit");
    settle();
    // The editor is the run's own map screen put into edit mode, not the trophy map.
    ASSERT_EQ(shown(), runHost().getMapScreen());
    EXPECT_TRUE(runHost().getMapScreen()->isEditMode());
    game->onCommand("mapEditClose");
    settle();
    EXPECT_EQ(shown(), menuHost().getMainMenu());
}

TEST_F(BetweenFlow, TheLevelEndScreensAreParkedInTheRootSceneAndALevelEndWithoutALevelEndsTheRun)
{
    reachMainMenu();
    // The casts give both screens one common pointer type, which the braced list needs.
    for (engine::TransitionScreen* screen :
        { static_cast<engine::TransitionScreen*>(runHost().getLevelEndNormalScreen()),
            static_cast<engine::TransitionScreen*>(runHost().getLevelEndBonusScreen()) }) {
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->getParent(), flowServices().getRootScene());
        EXPECT_FALSE(screen->isVisible());
    }
    runHost().enterLevelEnd();
    settle();
    ASSERT_NE(popup(), nullptr) << "an empty manifest has no next level: the normal run ends at the prompt";
    EXPECT_EQ(flowServices().getPopupScreenMgr()->getCurrentScreen(), runHost().getPostOnlinePrompt());
    // The popup does not discard the level-end state but keeps it as the state to return to.
    EXPECT_NE(dynamic_cast<game::LevelEndState*>(popup()->getReturnState()), nullptr);
}

} // namespace
