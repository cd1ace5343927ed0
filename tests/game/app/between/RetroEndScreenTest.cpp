/*
 * Drives the retro end screen through its opening wait, pop-in and count-up, and checks that
 * leaving it adds the hero's bonus to the player's score exactly once. The first fixture builds
 * the screen from a small layout written to the temp directory and moves it with hand-made frame
 * events, so a duration becomes a count of updates. A recording host supplies hero and bonus and
 * keeps the sounds, while a bare level supplies the player whose score is read back. The last test
 * takes the same exit inside the running game, through the online-table prompt back to the main
 * menu.
 */
#include "game/app/between/RetroEndScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "engine/ui/Container.h"
#include "engine/ui/TextItem.h"
#include "game/app/between/RetroEndState.h"
#include "game/app/flows/MainMenuState.h"
#include "game/app/flows/PopupState.h"
#include "game/world/Level.h"
#include "game/world/PlayerState.h"
#include "game/world/Theme.h"
#include "support/NullRunHost.h"
#include "support/UiTestApp.h"

namespace {

using engine::Ref;

// The texts begin as "?", so a later "25,000" can only have been written by the screen. number()
// relies on that too, since std::stoi throws on "?".
const char* const kLayout = R"(<layout>
  <group name="heroPortraitGrp"/>
  <text name="charBonusText" string="?" font="f.xml"/>
  <text name="totalScoreText" string="?" font="f.xml"/>
  <textButton name="done" string="OK" font="f.xml" action="retroEndDone"/>
</layout>)";

// A level cut down to its player. The tests keep their own Ref to it, so the score can still be
// read after the screen has let go of the level.
class EndController : public game::Level {
public:
    void addDeco(game::Deco*) override { }
    void removeDeco(game::Deco*) override { }
    game::PlayerState* getPlayerState() const override { return player.get(); }

    Ref<game::PlayerState> player = new game::PlayerState;
};

// The run as the screen asks it: the hero, the hero's retro bonus, the menu sounds and the commands.
class SoundHost : public test::NullRunHost {
public:
    std::string getHeroName() override { return hero; }
    int32_t getHeroRetroBonus() override { return bonus; }
    game::Theme* getMenuTheme() const override { return menu.get(); }
    game::GameMode getMode() const override { return game::GameMode::Retro; }
    void onCommand(const std::string& action) override { commands.push_back(action); }
    void playSound(game::Theme* theme, const std::string& name) override
    {
        // The prefix records which theme was passed, by pointer, so a click played from another
        // theme would not be counted as "menu:menuClick".
        sounds.push_back((theme == menu.get() ? "menu:" : "other:") + name);
    }

    Ref<game::Theme> menu = new game::Theme;
    std::vector<std::string> commands;
    std::vector<std::string> sounds;
    std::string hero = "Derad_128x150";
    int32_t bonus = 25000;
};

class RetroEnd : public ::testing::Test {
protected:
    RetroEnd()
    {
        app.setUseDiskFiles(true);
        app.setBaseDirectory(::testing::TempDir());
        // The temporary stream closes at the end of this statement, so the layout is completely on
        // disk before init reads it.
        std::ofstream(::testing::TempDir() + "gameEndRetro.xml", std::ios::binary) << kLayout;
        screen->init("gameEndRetro.xml");
        // These points enter both the total and the level score, which lets a test tell the two
        // apart once the bonus is booked.
        controller->player->addScore(1000, true);
    }

    // The fixed-step driver: one update of a hundredth of a second.
    void step(float dt = 0.01f)
    {
        engine::FrameEvent event;
        event.elapsed = dt;
        screen->update(event);
    }

    engine::TextItem* text(const std::string& name)
    {
        return screen->find<engine::TextItem>(name);
    }

    std::string total() { return text("totalScoreText")->getText(); }

    static int32_t number(std::string shown)
    {
        // Drops the thousands separators, because std::stoi stops at the first comma: "25,000"
        // would otherwise read as 25.
        shown.erase(std::remove(shown.begin(), shown.end(), ','), shown.end());
        return std::stoi(shown);
    }

    // Members are destroyed in reverse order, so the screen is released before the host it was
    // given by reference, and the app goes last.
    test::UiTestApp app;
    SoundHost host;
    Ref<game::RetroEndScreen> screen = new game::RetroEndScreen(host);
    Ref<EndController> controller = new EndController;
};

TEST_F(RetroEnd, TheBonusPopsInAfterTwoSecondsThenTheTotalCountsUpInShrinkingSteps)
{
    screen->start(controller.get());
    engine::TextItem* bonus = text("charBonusText");
    EXPECT_EQ(bonus->getText(), "25,000");
    EXPECT_EQ(total(), "1,000");
    ASSERT_NE(dynamic_cast<game::CharBonusStep*>(screen->currentStep()), nullptr);
    step();
    EXPECT_TRUE(bonus->isVisible());
    // During the wait the text already counts as visible and is hidden only by its zero scale.
    EXPECT_FLOAT_EQ(bonus->getScale().x, 0.0f);
    int32_t frames = 1;
    float peak = 0.0f;
    // The limit of 1000 frames ends the loop even if the count-up step never arrives; the frame
    // check below then fails.
    while (!dynamic_cast<game::RetroScoreStep*>(screen->currentStep()) && frames < 1000) {
        step();
        ++frames;
        peak = std::max(peak, bonus->getScale().x);
    }
    // 2 s of waiting and the 0.25 s pop, a hundredth of a second a frame.
    EXPECT_NEAR(frames, 225, 3);
    // The pop overshoots to about 1.1 before it settles at exactly 1.
    EXPECT_NEAR(peak, 1.1f, 0.03f);
    EXPECT_FLOAT_EQ(bonus->getScale().x, 1.0f);

    std::vector<int32_t> increments;
    int32_t shown = number(total());
    // 5000 frames are 50 seconds, far more than the count needs, so an increment after the full
    // total would show up as an extra entry.
    for (int i = 0; i < 5000; ++i) {
        step();
        const int32_t now = number(total());
        if (now != shown)
            increments.push_back(now - shown);
        shown = now;
    }
    // The step shrinks as less is left: 48 x 500 brings 25,000 down to 1,000, 5 x 100 to 500, 8 x
    // 50 to 100, and 10 x 10 to nothing.
    std::vector<int32_t> expected(48, 500);
    expected.insert(expected.end(), 5, 100);
    expected.insert(expected.end(), 8, 50);
    expected.insert(expected.end(), 10, 10);
    EXPECT_EQ(increments, expected);
    EXPECT_EQ(total(), "26,000");
    // One click for each change of the total: 48 + 5 + 8 + 10 = 71.
    EXPECT_EQ(std::count(host.sounds.begin(), host.sounds.end(), "menu:menuClick"), 71);
    // The count-up shows the bonus; only leaving books it.
    EXPECT_EQ(controller->player->getScore(), 1000);
    screen->onScreenAction("retroEndDone");
    EXPECT_EQ(controller->player->getScore(), 26000);
    // The bonus goes to the total alone; the level score keeps its 1000.
    EXPECT_EQ(controller->player->getLevelScore(), 1000);
    EXPECT_TRUE(host.commands.empty()) << "the Game hears the button itself";
}

TEST_F(RetroEnd, LeavingEarlyBooksTheWholeBonusOnce)
{
    // The three times leave the screen before its first update, during the wait, and during the
    // count-up, which begins after about 2.25 seconds. The player is shared by the rounds, so the
    // score goes from 1000 to 26000, 51000 and 76000, and each round compares with its own
    // starting value.
    for (float seconds : { 0.0f, 1.0f, 2.5f }) {
        SCOPED_TRACE(seconds);
        const int32_t before = controller->player->getScore();
        screen->start(controller.get());
        for (float t = 0.0f; t < seconds; t += 0.01f)
            step();
        screen->onScreenAction("levelEndDone");
        screen->onScreenAction("retroEndDone");
        // The repeated action finds no level attached any more and must not add a second bonus.
        screen->onScreenAction("retroEndDone");
        EXPECT_EQ(controller->player->getScore(), before + 25000);
        EXPECT_EQ(screen->getPlayController(), nullptr);
        // Idle again: updates run no step.
        const size_t clicks = host.sounds.size();
        for (int i = 0; i < 100; ++i)
            step();
        EXPECT_EQ(host.sounds.size(), clicks);
    }
}

TEST_F(RetroEnd, TheHerosPortraitFillsTheGroupAndAMissingOneLeavesItEmpty)
{
    screen->start(controller.get());
    ASSERT_NE(screen->getPortraitGroup(), nullptr);
    EXPECT_EQ(screen->getPortraitGroup()->getChildCount(), 1u);
    screen->onScreenAction("retroEndDone");

    // The hero is asked for again at each start, and the portrait of the previous run has to leave
    // the group even when no new one is found.
    host.hero = "Nobody";
    screen->start(controller.get());
    EXPECT_EQ(screen->getPortraitGroup()->getChildCount(), 0u);
    EXPECT_TRUE(app.logContains("no portrait for hero \"Nobody\""));
}

TEST_F(RetroEnd, ALayoutWithoutItsNamesStillCountsAndBooks)
{
    std::ofstream(::testing::TempDir() + "bare.xml", std::ios::binary) << "<layout/>";
    Ref<game::RetroEndScreen> bare = new game::RetroEndScreen(host);
    bare->init("bare.xml");
    bare->start(controller.get());
    engine::FrameEvent event;
    event.elapsed = 0.05f;
    // 400 updates of 0.05 are 20 seconds, enough to pass the wait and the pop, so the steps also
    // run without the texts they would normally change.
    for (int i = 0; i < 400; ++i)
        bare->update(event);
    bare->onScreenAction("retroEndDone");
    EXPECT_EQ(controller->player->getScore(), 26000);
    EXPECT_TRUE(app.logContains("\"heroPortraitGrp\""));
}

TEST_F(RetroEnd, AHeroWithoutABonusAddsNothing)
{
    host.bonus = 0;
    screen->start(controller.get());
    EXPECT_EQ(screen->getCharBonus(), 0);
    screen->onScreenAction("retroEndDone");
    EXPECT_EQ(controller->player->getScore(), 1000);
}

// The retro end as the Game runs it: the loading state builds the screen, the state shows it over the
// game just played, and "retroEndDone" books the bonus and asks about the online table.
class RetroEndFlow : public test::GameFixture { };

TEST_F(RetroEndFlow, TheEndScreenBooksTheBonusAndLeadsToThePostOnlinePrompt)
{
    storeActiveUser("Tester");
    start();
    ASSERT_TRUE(framesUntil([this] { return dynamic_cast<game::MainMenuState*>(game->getCurrentState()) != nullptr; }));
    auto* end = dynamic_cast<game::RetroEndScreen*>(runHost().getRetroEndScreen());
    ASSERT_NE(end, nullptr);
    runHost().setHeroName("Rizzo");
    Ref<EndController> played = new EndController;
    played->player->addScore(4000, true);
    // As the game screen of the run left it.
    ASSERT_NE(flowServices().getMenuBackground(), nullptr);
    // Hidden by hand, because this test goes straight from the main menu to the end state without
    // playing a run.
    flowServices().getMenuBackground()->setVisible(false);
    flowServices().switchState(new game::RetroEndState(game.get(), *game, played.get()));
    // The level and the bonus are in place as soon as the state is switched, whereas the screen
    // itself becomes current only after some frames, hence the wait below.
    EXPECT_EQ(end->getPlayController(), played.get());
    EXPECT_EQ(end->getCharBonus(), game->heroRetroBonus());
    EXPECT_GT(end->getCharBonus(), 0);
    ASSERT_TRUE(framesUntil([this, end] { return flowServices().getScreenMgr()->getCurrentScreen() == end; }));
    frame();
    // Only the main menu and the trophy map bring the menu's picture back: the end screen has its own.
    EXPECT_NE(flowServices().getMenuBackground()->getBlockFlags() & engine::Component::Visible, 0u);
    // The button's action reaches the screen first, then the Game.
    end->actionSignal.fire("retroEndDone");
    EXPECT_EQ(played->player->getScore(), 4000 + game->heroRetroBonus());
    auto* popup = dynamic_cast<game::PopupState*>(game->getCurrentState());
    ASSERT_NE(popup, nullptr);
    game->onCommand("postOnlineScoreNo");
    ASSERT_TRUE(framesUntil([this] { return dynamic_cast<game::MainMenuState*>(game->getCurrentState()) != nullptr; }));
    // Answering the prompt and returning to the menu must not book the bonus again.
    EXPECT_EQ(played->player->getScore(), 4000 + game->heroRetroBonus());
}

} // namespace
