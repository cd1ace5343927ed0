// The player profiles in the Game's flow: a first start without profiles opens the user select over the
// main menu, a name typed into the user entry becomes the active player that the welcome greets, the
// profile list is changed from the menu, and all of it is there again at the next start.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "GameFixture.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/TextItem.h"
#include "game/app/flows/MainMenuState.h"
#include "game/app/flows/PopupState.h"
#include "game/app/profile/UserManager.h"
#include "support/Unprivileged.h"

namespace {

using game::UserManager;

class ProfileFlow : public test::GameFixture {
protected:
    bool isMainMenu() { return dynamic_cast<game::MainMenuState*>(game->getCurrentState()) != nullptr; }
    bool isPopup() { return dynamic_cast<game::PopupState*>(game->getCurrentState()) != nullptr; }
    engine::TransitionScreen* popupScreen() { return flowServices().getPopupScreenMgr()->getCurrentScreen(); }

    void settle()
    {
        framesUntil([this] { return !flowServices().getScreenMgr()->isBusy() && !flowServices().getPopupScreenMgr()->isBusy(); });
    }

    // The layouts are missing in the test folder: the components the flow reads are given by hand.
    void giveComponents()
    {
        nameBox = new engine::EditBox;
        menuHost().getUserEntry()->addChild(nameBox.get());
        menuHost().getUserEntry()->registerComponent(nameBox.get(), "nameEntry");
        welcomeName = new engine::TextItem;
        menuHost().getMainMenu()->addChild(welcomeName.get());
        menuHost().getMainMenu()->registerComponent(welcomeName.get(), "welcomeMessageName");
    }

    void typeName(const std::string& name)
    {
        for (char c : name)
            nameBox->onChar(c);
    }

    // Asks for a new player and gives the name in the user entry.
    void enterNewPlayer(const std::string& name)
    {
        game->onCommand("newUser");
        settle();
        typeName(name);
        game->onCommand("userEntryDone");
        settle();
    }

    void startToMainMenu()
    {
        start();
        ASSERT_TRUE(framesUntil([this] { return isMainMenu() || isPopup(); }));
        giveComponents();
    }

    engine::Ref<engine::EditBox> nameBox;
    engine::Ref<engine::TextItem> welcomeName;
};

TEST_F(ProfileFlow, AFirstStartAsksForAPlayerAndTheNextStartGreetsThem)
{
    startToMainMenu();
    ASSERT_TRUE(framesUntil([this] { return isPopup(); })) << "no active user opens the user select";
    settle();
    EXPECT_EQ(popupScreen(), menuHost().getUserSelect());

    game->onCommand("userSelectOk");
    settle();
    EXPECT_TRUE(isPopup()) << "without a chosen user the user select stays";

    game->onCommand("newUser");
    settle();
    EXPECT_EQ(popupScreen(), menuHost().getUserEntry());
    typeName("Mira");
    game->onCommand("userEntryDone");
    settle();
    EXPECT_EQ(popupScreen(), menuHost().getUserSelect());
    ASSERT_NE(UserManager::instance()->getActiveUser(), nullptr);
    EXPECT_EQ(UserManager::instance()->getActiveUser()->getName(), "Mira");

    game->onCommand("userSelectOk");
    ASSERT_TRUE(framesUntil([this] { return isMainMenu(); }));
    settle();
    EXPECT_TRUE(isMainMenu()) << "an active user keeps the user select away";
    EXPECT_EQ(welcomeName->getText(), "Mira");

    game->terminate();
    started = false;
    EXPECT_FALSE(UserManager::instance()->isOpen());
    game = new game::Game;
    startToMainMenu();
    ASSERT_TRUE(framesUntil([this] { return isMainMenu(); }));
    settle();
    ASSERT_TRUE(isMainMenu());
    ASSERT_NE(flowServices().getSaveGame(), nullptr);
    EXPECT_EQ(flowServices().getSaveGame()->getUserName(), "Mira");
    dynamic_cast<game::MainMenuState*>(game->getCurrentState())->refreshTexts();
    EXPECT_EQ(welcomeName->getText(), "Mira");
}

TEST_F(ProfileFlow, AnEmptyNameAddsNobody)
{
    startToMainMenu();
    ASSERT_TRUE(framesUntil([this] { return isPopup(); }));
    game->onCommand("newUser");
    game->onCommand("userEntryDone");
    EXPECT_EQ(UserManager::instance()->getUserCount(), 0);
}

TEST_F(ProfileFlow, TheNewPlayerBoxOpensEmptyAfterARefusedName)
{
    startToMainMenu();
    ASSERT_TRUE(framesUntil([this] { return isPopup(); }));
    enterNewPlayer("Mira");
    enterNewPlayer("Mira");
    EXPECT_EQ(UserManager::instance()->getUserCount(), 1) << "a name taken is refused without a word";
    game->onCommand("newUser");
    settle();
    EXPECT_EQ(popupScreen(), menuHost().getUserEntry());
    EXPECT_EQ(nameBox->getText(), "");
}

// A settings folder that refuses writes makes no player: the user select asks for one, the name typed is not
// added, and the user select stays.
TEST_F(ProfileFlow, InAFolderThatRefusesWritesNoPlayerIsMadeAndTheUserSelectStays)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (!test::becomeUnprivileged(folder.string()))
                test::endChild("no unprivileged user\n");
            test::ChildChecks check;
            const std::string settings = (folder / "settings").string();
            check(::mkdir(settings.c_str(), 0500) == 0, "the read-only folder is made");
            ::setenv("OTTUM_REGISTRY_DIR", settings.c_str(), 1);
            startToMainMenu();
            check(framesUntil([this] { return isPopup(); }), "the user select asks for a player");
            settle();
            enterNewPlayer("Mira");
            check(UserManager::instance()->getUserCount() == 0, "the player is not made");
            game->onCommand("userSelectOk");
            settle();
            check(isPopup() && popupScreen() == menuHost().getUserSelect(), "the user select stays");
            game->terminate();
            started = false;
            test::endChild(check.failures);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(ProfileFlow, ChangeUserOpensTheUserSelectOverTheMenu)
{
    storeActiveUser("Tester");
    startToMainMenu();
    settle();
    ASSERT_TRUE(isMainMenu());
    game->onCommand("changeUser");
    ASSERT_TRUE(isPopup());
    settle();
    EXPECT_EQ(popupScreen(), menuHost().getUserSelect());
    game->onCommand("deleteUserConfirm");
    EXPECT_EQ(UserManager::instance()->getUserCount(), 1) << "without a list there is no selected row";
}

} // namespace

namespace {

class NewRunFlow : public test::GameFixture { };

TEST_F(NewRunFlow, WithoutMedalsRetroIsLockedAndANewGameShowsTheHeroChooser)
{
    storeActiveUser("Tester");
    start();
    ASSERT_TRUE(framesUntil([this] {
        return dynamic_cast<game::MainMenuState*>(game->getCurrentState()) && !flowServices().getScreenMgr()->isBusy();
    }));
    EXPECT_TRUE(menuHost().isRetroLocked());
    game->onCommand("newRetro");
    EXPECT_NE(dynamic_cast<game::PopupState*>(game->getCurrentState()), nullptr);
    game->onCommand("retroLockedOK");
    ASSERT_TRUE(framesUntil([this] { return dynamic_cast<game::MainMenuState*>(game->getCurrentState()) != nullptr; }));
    EXPECT_EQ(runHost().getMode(), game::GameMode::Normal) << "the locked retro mode changes nothing";

    game->onCommand("newGame");
    ASSERT_TRUE(framesUntil([this] { return !flowServices().getScreenMgr()->isBusy(); }));
    EXPECT_EQ(flowServices().getScreenMgr()->getCurrentScreen(), menuHost().getHeroChooser());
    game->onCommand("heroChooseDizzy");
    EXPECT_EQ(runHost().getHeroName(), "Dizzy");
    // The choice starts the run with the hero's speed; without a level manifest in the folder the run
    // ends at once at the main menu, which sets the menu's speed again.
    ASSERT_NE(runHost().getPlayController(), nullptr);
    EXPECT_FLOAT_EQ(playController()->getSpeed(), menuHost().heroSpeedFactor("Dizzy"));
    EXPECT_NE(dynamic_cast<game::MainMenuState*>(game->getCurrentState()), nullptr);
}

// Retro mode has no level chooser: whatever normal level set was chosen last, a new retro run starts at its
// first entry.
TEST_F(NewRunFlow, ANewRetroRunStartsAtItsFirstEntryWhateverSetNormalModeChose)
{
    storeActiveUser("Tester");
    start();
    ASSERT_TRUE(framesUntil([this] {
        return dynamic_cast<game::MainMenuState*>(game->getCurrentState()) && !flowServices().getScreenMgr()->isBusy();
    }));
    for (int32_t level = 0; level < 15; ++level)
        flowServices().getSaveGame()->setLevelMedal(game::GameMode::Normal, level, game::Medal::Gold);
    ASSERT_FALSE(menuHost().isRetroLocked());
    runHost().setStartLevel(21);
    game->onCommand("newRetro");
    EXPECT_EQ(runHost().getMode(), game::GameMode::Retro);
    EXPECT_EQ(runHost().getStartLevel(), 0);
    ASSERT_TRUE(framesUntil([this] { return !flowServices().getScreenMgr()->isBusy(); }));
    EXPECT_EQ(flowServices().getScreenMgr()->getCurrentScreen(), menuHost().getHeroChooser());
}

} // namespace
