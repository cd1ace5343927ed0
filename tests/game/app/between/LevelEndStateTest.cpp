// The level-end state over a recording Game: which screen a cleared level shows, where leaving it leads
// (next level, post-online prompt, retro game end), the unlock notices with their texts, portrait and
// sounds, and the re-entry after a notice that goes on without the level-end screen.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "FakeFlow.h"
#include "PlayedLevel.h"
#include "engine/graphics/MemoryBitmap.h"
#include "engine/ui/Container.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextItem.h"
#include "game/app/between/BetweenStates.h"
#include "game/app/between/LevelEndBonusScreen.h"
#include "game/app/between/LevelEndNormalScreen.h"
#include "game/app/between/RetroEndState.h"
#include "game/world/Level.h"
#include "game/world/PlayerState.h"
#include "game/world/Theme.h"
#include "support/NullRunHost.h"
#include "support/UiTestApp.h"

namespace {

using engine::Ref;

using TestController = test::PlayedLevel;

// The Game's run as the level-end state and its screens see it; the screens' commands go to the state, as
// the Game's current flow state gets them.
class RecordingGame : public test::NullRunHost {
public:
    // Builds by hand what a layout file would provide. A part is added as a child and also
    // registered under the name by which the level end looks it up; without the second call the
    // lookup would find nothing.
    RecordingGame()
    {
        congrats = new engine::TextItem;
        heroNotice->addChild(congrats.get());
        heroNotice->registerComponent(congrats.get(), "congratsText");
        portraits = new engine::Container;
        heroNotice->addChild(portraits.get());
        heroNotice->registerComponent(portraits.get(), "heroPortraitGrp");
        portrait->allocate(128, 150);
        heading = new engine::TextItem;
        // A text of its own lets a test see that opening the prompt leaves the heading alone.
        heading->setText("The layout's heading");
        postOnline->addChild(heading.get());
        postOnline->registerComponent(heading.get(), "heading");
    }

    // Null once a test clears the controller, which stands for a run without a level.
    game::Level* getRunningLevel() const override { return controller.get(); }
    int32_t getChainBonusPerFollower() const override { return 200; }
    game::LevelEndNormalScreen* getLevelEndNormalScreen() const override { return normal.get(); }
    game::LevelEndBonusScreen* getLevelEndBonusScreen() const override { return bonus.get(); }
    engine::TransitionScreen* getHeroUnlockNotice() const override { return heroNotice.get(); }
    engine::TransitionScreen* getRetroUnlockNotice() const override { return retroNotice.get(); }
    engine::TransitionScreen* getPostOnlinePrompt() const override { return postOnline.get(); }
    game::Theme* getMenuTheme() const override { return menu.get(); }
    game::Theme* getCreatureTheme() const override { return creatures.get(); }
    std::string getString(const std::string& name) const override
    {
        // The "%n" behind the "%s" shows that the name is put in by plain replacement and not by
        // printf.
        return name == "heroUnlockFormat" ? "%s joins the dash! %n" : "?";
    }
    game::GameMode getMode() const override { return mode; }
    bool hasNextLevel() override { return nextLevel; }
    void advanceLevelSequence() override { events.push_back("next level"); }
    engine::Bitmap* loadPicture(const std::string& path) override
    {
        // Written down before the lookup, so a request for a picture that does not exist shows up
        // in the list as well.
        imagesAsked.push_back(path);
        return path == "res/story/Dizzy.jpg" ? portrait.get() : nullptr;
    }
    void playSound(game::Theme* theme, const std::string& name) override
    {
        sounds.push_back((theme == menu.get() ? "menu:" : theme == creatures.get() ? "creature:" : "?:") + name);
    }
    int32_t heroScoreTarget() override { return 750; }
    game::Medal getCurrentLevelMedal() override { return game::Medal::None; }
    // Closes the loop of a button press: the screen turns "levelEndDone" into a command for the
    // host, and the state reacts to it here. The check covers the time before a state is set and
    // after it is dropped.
    void onCommand(const std::string& action) override
    {
        if (state)
            state->onCommand(action);
    }

    Ref<TestController> controller = new TestController;
    Ref<game::LevelEndNormalScreen> normal = new game::LevelEndNormalScreen(*this);
    Ref<game::LevelEndBonusScreen> bonus = new game::LevelEndBonusScreen(*this);
    Ref<engine::TransitionScreen> heroNotice = new engine::TransitionScreen;
    Ref<engine::TransitionScreen> retroNotice = new engine::TransitionScreen;
    Ref<engine::TransitionScreen> postOnline = new engine::TransitionScreen;
    Ref<engine::TextItem> congrats;
    Ref<engine::TextItem> heading;
    Ref<engine::Container> portraits;
    Ref<engine::MemoryBitmap> portrait = new engine::MemoryBitmap;
    Ref<game::Theme> menu = new game::Theme;
    Ref<game::Theme> creatures = new game::Theme;
    // Works with the flow it was built with, so it has to be dropped before that flow is.
    Ref<game::LevelEndState> state;
    game::GameMode mode = game::GameMode::Normal;
    bool nextLevel = true;
    std::vector<std::string> events;
    std::vector<std::string> sounds;
    std::vector<std::string> imagesAsked;
};

// The flow services as the level end uses them: the popups it opens and its switch to the retro game end.
class RecordingFlow : public test::FakeFlow {
public:
    // Writes into the game's event list rather than one of its own, so popups, switches and "next
    // level" appear in the order in which they happened.
    explicit RecordingFlow(RecordingGame& game)
        : FakeFlow(m_calls)
        , m_game(game)
    {
    }

    void openPopup(engine::TransitionScreen* screen, game::GameState* returnState) override
    {
        EXPECT_EQ(returnState, m_game.state.get()) << "a popup of the level end comes back to it";
        m_game.events.push_back(screen == m_game.heroNotice.get()    ? "popup hero notice"
                                : screen == m_game.retroNotice.get() ? "popup retro notice"
                                : screen == m_game.postOnline.get()  ? "popup post-online"
                                                                     : "popup ?");
    }
    void switchState(game::GameState* state) override
    {
        FakeFlow::switchState(state);
        // The level end makes the new state itself, so a test has no pointer to compare and the
        // type has to name it.
        m_game.events.push_back(dynamic_cast<game::RetroEndState*>(state) ? "retro end" : "another state");
    }

private:
    test::Calls m_calls;
    RecordingGame& m_game;
};

// The flow is built with the game and the state with both, so the members are declared in that
// order and the state is made in the constructor body.
class LevelEndStateTest : public ::testing::Test {
protected:
    LevelEndStateTest()
    {
        app.setUseDiskFiles(true);
        app.setBaseDirectory(::testing::TempDir());
        game.state = new game::LevelEndState(&flow, game);
        // Hidden and without updates is the condition from which enter() has to bring a screen up.
        // The casts give the list one element type, since the two pointers differ.
        for (game::LevelEndScreen* screen : {static_cast<game::LevelEndScreen*>(game.normal.get()),
                 static_cast<game::LevelEndScreen*>(game.bonus.get())}) {
            screen->setVisible(false);
            screen->blockFlags(engine::Component::Update);
        }
    }

    // The members go in reverse order, flow before game. Dropping the state first keeps it from
    // being destroyed with the game, after the flow it points to is gone.
    ~LevelEndStateTest() override { game.state = nullptr; }

    game::PlayerState& player() { return *game.controller->player; }

    // The player leaves the shown level-end screen with its button.
    void leaveScreen()
    {
        // The cast also proves that a level-end screen is up. A failed ASSERT leaves just this
        // helper; the calling test goes on.
        auto* screen = dynamic_cast<game::LevelEndScreen*>(game.state->getShownScreen());
        ASSERT_NE(screen, nullptr);
        screen->onScreenAction("levelEndDone");
    }

    test::UiTestApp app;
    RecordingGame game;
    RecordingFlow flow { game };
};

TEST_F(LevelEndStateTest, TheLevelKindPicksTheScreenWhichIsShownWithItsUpdates)
{
    const struct {
        const char* name;
        std::optional<game::LevelType> type;
        bool bonus;
    } cases[] = { { "unset", std::nullopt, false }, { "normal", game::LevelType::Normal, false },
        { "bonus", game::LevelType::Bonus, true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row has its own run, because a set level type would stay on the controller and the
        // unset row needs one that was not given a type.
        RecordingGame run;
        RecordingFlow services { run };
        if (c.type)
            run.controller->setType(*c.type);
        run.state = new game::LevelEndState(&services, run);
        // Blocked here, so the flag check below shows that enter() lifted the block and not that
        // there was none.
        run.normal->blockFlags(engine::Component::Update);
        run.bonus->blockFlags(engine::Component::Update);
        run.state->enter();
        engine::TransitionScreen* expected = c.bonus ? static_cast<engine::TransitionScreen*>(run.bonus.get())
                                                     : static_cast<engine::TransitionScreen*>(run.normal.get());
        EXPECT_EQ(run.state->getShownScreen(), expected);
        EXPECT_TRUE(expected->isVisible());
        EXPECT_EQ(expected->getBlockFlags() & engine::Component::Update, 0u);
        EXPECT_TRUE(run.events.empty()) << "nothing moves on before the player leaves the screen";
        // The flow is destroyed before the run at the end of the loop body, so the state has to go
        // now.
        run.state = nullptr;
    }
}

TEST_F(LevelEndStateTest, LeavingTheScreenLeadsToTheNextLevelOrTheEndOfTheRun)
{
    // A next level wins in both modes. The mode matters when there is none: normal opens the
    // post-online prompt, retro switches to its end state.
    const struct {
        game::GameMode mode;
        bool nextLevel;
        const char* expected;
    } cases[] = {
        { game::GameMode::Normal, true, "next level" },
        { game::GameMode::Retro, true, "next level" },
        { game::GameMode::Normal, false, "popup post-online" },
        { game::GameMode::Retro, false, "retro end" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        game.events.clear();
        game.mode = c.mode;
        game.nextLevel = c.nextLevel;
        // A state remembers that it has shown a notice, so each row starts with a new one.
        game.state = new game::LevelEndState(&flow, game);
        game.state->enter();
        leaveScreen();
        EXPECT_EQ(game.events, std::vector<std::string> { c.expected });
    }
    // One prompt for every end of a run: its heading is the layout's own.
    EXPECT_EQ(game.heading->getText(), "The layout's heading");
}

TEST_F(LevelEndStateTest, AHeroUnlockShowsTheNoticeWithPortraitAndTheReEntryGoesOnWithoutTheScreen)
{
    // The unlock is in the player state before enter(). The level-end screen still comes first;
    // leaving it sends the hero command, which opens the notice instead of going on.
    player().setUnlockedHero("Dizzy");
    game.state->enter();
    ASSERT_EQ(game.state->getShownScreen(), game.normal.get());
    leaveScreen();

    EXPECT_EQ(game.events, std::vector<std::string> { "popup hero notice" });
    EXPECT_TRUE(game.state->isNoticeShown());
    EXPECT_EQ(game.congrats->getText(), "Dizzy joins the dash! %n") << "the format fills its %s only";
    ASSERT_EQ(game.portraits->getChildCount(), 1u);
    auto* image = dynamic_cast<engine::Image*>(game.portraits->getChild(0));
    ASSERT_NE(image, nullptr);
    // The hero's name is part of the first sound's name, "Dizzy" + "ActiveSound", and the chime
    // follows it.
    EXPECT_EQ(game.sounds, (std::vector<std::string> { "menu:DizzyActiveSound", "creature:wimbitFreeChime" }));

    // "heroUnlockOK" closes the popup, which enters the level-end state again.
    game.normal->blockFlags(engine::Component::Update);
    // The second enter() must go straight on. Had it started the screen again, the update block
    // set just before would be lifted.
    game.state->enter();
    EXPECT_EQ(game.events, (std::vector<std::string> { "popup hero notice", "next level" }));
    EXPECT_NE(game.normal->getBlockFlags() & engine::Component::Update, 0u) << "the screen is not started again";
}

TEST_F(LevelEndStateTest, AHeroUnlockWithoutPortraitOrNoticeTextsStillOpensTheNotice)
{
    player().setUnlockedHero("Bozz");
    // Put in before the state uses it, this notice has no registered names: no text to fill and no
    // portrait group.
    game.heroNotice = new engine::TransitionScreen;
    game.state->enter();
    leaveScreen();
    EXPECT_EQ(game.events, std::vector<std::string> { "popup hero notice" });
    EXPECT_TRUE(game.imagesAsked.empty()) << "a notice without a portrait group loads no portrait";
}

TEST_F(LevelEndStateTest, ARetroUnlockChimesOpensItsNoticeAndComesBackToTheEndOfTheRun)
{
    player().setRetroUnlocked(true);
    // Without a next level the re-entry reaches the prompt, so the two events show that the notice
    // delays the end of the run and does not replace it.
    game.nextLevel = false;
    game.state->enter();
    leaveScreen();
    EXPECT_EQ(game.events, std::vector<std::string> { "popup retro notice" });
    EXPECT_EQ(game.sounds, std::vector<std::string> { "creature:wimbitFreeChime" });
    game.state->enter();
    EXPECT_EQ(game.events, (std::vector<std::string> { "popup retro notice", "popup post-online" }));
}

TEST_F(LevelEndStateTest, WithoutARunningLevelTheRunGoesOnAtOnce)
{
    // Without a level there is no screen whose button could send the command to go on, so enter()
    // has to do it itself.
    game.controller = nullptr;
    game.state->enter();
    EXPECT_EQ(game.state->getShownScreen(), nullptr);
    EXPECT_EQ(game.events, std::vector<std::string> { "next level" });
}

TEST_F(LevelEndStateTest, OtherActionsChangeNothing)
{
    game.state->enter();
    // "levelEndDone" is an action for the screen; it means nothing when it reaches the state
    // directly.
    for (const char* action : { "levelEndDone", "heroUnlockOK", "gameLevelClear", "" })
        game.state->onCommand(action);
    EXPECT_TRUE(game.events.empty());
    EXPECT_TRUE(game.sounds.empty());
}

} // namespace
