// The run's steps between two levels over doubles of their faces: the help screen (shown, its tips box
// turning the tips off, then the next entry), the retro game end (its screen and music, the online-score
// question) and the story scene (its screen, its start once the screens are idle, the next entry).

#include <gtest/gtest.h>

#include <string>

#include "FakeFlow.h"
#include "engine/audio/MusicPlayer.h"
#include "engine/ui/Checkbox.h"
#include "game/app/between/BetweenStates.h"
#include "game/app/between/RetroEndState.h"
#include "game/app/story/StoryScreen.h"
#include "game/world/Theme.h"
#include "support/UiTestApp.h"

namespace {

using engine::Ref;

// The flow services with a menu theme that has the menu's music and a player for it.
class MusicFlow : public test::FakeFlow {
public:
    using FakeFlow::FakeFlow;

    game::Theme* getMenuTheme() const override { return menu.get(); }
    engine::MusicPlayer* getMusicPlayer() const override { return music.get(); }

    Ref<game::Theme> menu = new game::Theme;
    Ref<engine::MusicPlayer> music = new engine::MusicPlayer;
};

class RunStepStatesTest : public ::testing::Test {
protected:
    RunStepStatesTest() { flow.menu->addMusic("musicLoop1", "res/music/musicLoop1.ogg", 0.1f, 0.1f, 1.0f); }

    // The screen the flow's screen manager shows once its queue is worked off.
    engine::TransitionScreen* shownScreen()
    {
        engine::FrameEvent event;
        event.elapsed = 0.1f;
        for (int32_t n = 0; n < 20 && flow.screens->isBusy(); ++n)
            flow.screens->update(event);
        return flow.screens->getCurrentScreen();
    }

    test::UiTestApp app;
    test::Calls calls;
    MusicFlow flow { calls };
    test::FakeRunHost run { calls };
};

// A help screen with the tips box the player may tick.
Ref<engine::TransitionScreen> helpScreenWithTipsBox(bool ticked)
{
    Ref<engine::TransitionScreen> screen = new test::NamedScreen("help");
    Ref<engine::Checkbox> tips = new engine::Checkbox;
    tips->setChecked(ticked);
    screen->addChild(tips.get());
    screen->registerComponent(tips.get(), "tipsEnabledCheck");
    return screen;
}

TEST_F(RunStepStatesTest, TheHelpScreenIsShownUntilItsDoneAndOtherActionsChangeNothing)
{
    Ref<engine::TransitionScreen> help = helpScreenWithTipsBox(false);
    Ref<game::HelpScreenState> state = new game::HelpScreenState(&flow, run, help.get());
    state->enter();
    EXPECT_EQ(shownScreen(), help.get());
    for (const char* action : { "levelEndScrDone", "storyDone", "retroEndDone", "" })
        state->onCommand(action);
    EXPECT_TRUE(calls.empty());
    state->onCommand("helpScreenDone");
    EXPECT_EQ(calls, test::Calls { "next entry" }) << "without settings the tips box is not read";
}

TEST_F(RunStepStatesTest, TheHelpScreensTickedTipsBoxTurnsTheTipsOffForLaterRunsBeforeTheNextEntry)
{
    const struct {
        bool ticked;
        bool tipsAfter;
    } cases[] = { { true, false }, { false, true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ticked ? "ticked" : "not ticked");
        calls.clear();
        flow.settings = new game::GameSettings("OttumDash! tests");
        flow.settings->setTipsEnabled(!c.tipsAfter);
        Ref<engine::TransitionScreen> help = helpScreenWithTipsBox(c.ticked);
        Ref<game::HelpScreenState> state = new game::HelpScreenState(&flow, run, help.get());
        state->onCommand("helpScreenDone");
        EXPECT_EQ(flow.settings->isTipsEnabled(), c.tipsAfter);
        EXPECT_EQ(calls, (test::Calls { "options", "next entry" })) << "the options menu shows the new setting";
    }
}

TEST_F(RunStepStatesTest, TheRetroEndShowsItsScreenWithTheMenuMusicAndAsksAboutTheOnlineTableWhenDone)
{
    Ref<game::RetroEndState> state = new game::RetroEndState(&flow, run, nullptr);
    flow.current = state.get();
    state->enter();
    EXPECT_EQ(shownScreen(), run.retroEnd.get());
    ASSERT_FALSE(flow.music->queue().empty());
    EXPECT_EQ(flow.music->queue().back()->getName(), "res/music/musicLoop1.ogg");
    for (const char* action : { "levelEndScrDone", "helpScreenDone", "" })
        state->onCommand(action);
    EXPECT_TRUE(calls.empty());
    state->onCommand("retroEndDone");
    EXPECT_EQ(calls, test::Calls { "popup post online" }) << "the question comes back to the retro end";
    state->exit();
    EXPECT_TRUE(flow.music->queue().empty());
}

TEST_F(RunStepStatesTest, TheStorySceneStartsItsScreenOnceTheScreensAreIdleAndMovesTheRunOnWhenDone)
{
    Ref<game::StoryScreen> screen = new game::StoryScreen(&run);
    run.storyScreen = screen.get();
    Ref<game::StorySceneState> state = new game::StorySceneState(&flow, run);
    state->enter();
    EXPECT_FALSE(flow.music->queue().empty()) << "the menu music plays outside the finale";
    state->onCommand("storyDone");
    EXPECT_TRUE(calls.empty()) << "a story not started yet is not done";
    EXPECT_EQ(shownScreen(), screen.get());
    state->update(engine::FrameEvent {});
    ASSERT_NE(state->getStory(), nullptr);
    EXPECT_TRUE(state->getStory()->isStarted());
    state->onCommand("storyDone");
    EXPECT_EQ(calls, test::Calls { "next entry" });
    state->exit();
    EXPECT_TRUE(flow.music->queue().empty());
}

} // namespace
