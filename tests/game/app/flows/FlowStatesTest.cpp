// The loading's, the menu's, the popups' and the run's flow states over doubles of their faces: where each action leads
// (a popup, a step of the run, the main menu) and which score table the main menu shows next.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "FakeFlow.h"
#include "game/app/flows/LoadingState.h"
#include "game/app/flows/MainMenuState.h"
#include "game/app/flows/PopupState.h"
#include "game/app/flows/RunStates.h"
#include "support/UiTestApp.h"

namespace {

using Request = game::HighScoreRequest;

struct ActionCase {
    const char* action;
    test::Calls calls;
};

class FlowStatesTest : public ::testing::Test {
protected:
    engine::Ref<game::MainMenuState> mainMenu()
    {
        engine::Ref<game::MainMenuState> state
            = new game::MainMenuState(&fake.flow, fake.menu, fake.run, fake.editor, fake.scores);
        fake.flow.current = state.get();
        return state;
    }

    engine::Ref<game::PopupState> popup()
    {
        return new game::PopupState(&fake.flow, fake.menu, fake.run, fake.scores, fake.menu.quitConfirm.get(),
            nullptr);
    }

    engine::Ref<game::GamePlayState> play()
    {
        engine::Ref<game::GamePlayState> state = new game::GamePlayState(&fake.flow, fake.run, fake.scores);
        fake.flow.current = state.get();
        return state;
    }

    test::UiTestApp app;
    test::FakeGame fake;
};

TEST_F(FlowStatesTest, TheMainMenusActionsOpenTheirPopupsOverTheMenuOrAskTheirHost)
{
    const ActionCase cases[] = {
        { "quit", { "popup quit confirm" } },
        { "newRetro", { "popup retro locked" } },
        { "highScoreReset", { "popup reset confirm" } },
        { "options", { "options", "popup none" } },
        { "gameLink", { "open url" } },
        { "edit", {} },
        { "heroChooseDizzy", { "sound DizzyActiveSound", "hero theme Dizzy", "switch to a state" } },
        { "noSuchAction", {} },
    };
    for (const ActionCase& c : cases) {
        SCOPED_TRACE(c.action);
        fake.calls.clear();
        fake.menu.retroLockedNow = true;
        mainMenu()->onCommand(c.action);
        EXPECT_EQ(fake.calls, c.calls);
    }
    EXPECT_EQ(fake.run.hero, "Dizzy");
}

TEST_F(FlowStatesTest, TheEditorOpensOnlyWhenTheGameWasStartedWithIt)
{
    fake.editor.enabled = true;
    mainMenu()->onCommand("edit");
    EXPECT_EQ(fake.calls, (test::Calls { "open editor" }));
}

TEST_F(FlowStatesTest, AnUnlockedRetroRunStartsAtItsFirstEntryInRetroMode)
{
    fake.run.startLevel = 12;
    fake.run.speed = 1.5f;
    mainMenu()->onCommand("newRetro");
    EXPECT_EQ(fake.run.mode, game::GameMode::Retro);
    EXPECT_EQ(fake.run.startLevel, 0);
    EXPECT_EQ(fake.run.speed, 1.0f);
}

TEST_F(FlowStatesTest, AScoredRunEndsAtTheTableItWasEnteredIn)
{
    const struct {
        const char* action;
        bool localEntered;
        game::HighScoreRequest request;
        test::Calls calls;
    } cases[] = {
        { "postOnlineScoreNo", false, Request::Menu, { "local score 1", "menu music" } },
        { "postOnlineScoreNo", true, Request::LocalTable, { "local score 1", "menu music" } },
        { "postOnlineScoreYes", false, Request::GlobalTable, { "local score 1", "online score 1", "menu music" } },
        { "postOnlineScoreYes", true, Request::GlobalTable, { "local score 1", "online score 1", "menu music" } },
        { "highScoreResetConfirm", false, Request::LocalTable, {} },
        { "highScoreResetCancel", false, Request::LocalTable, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.action) + (c.localEntered ? " entered" : ""));
        fake.calls.clear();
        fake.scores.request = Request::Menu;
        fake.scores.localEntered = c.localEntered;
        fake.run.mode = game::GameMode::Retro;
        engine::Ref<game::PopupState> state = popup();
        state->onCommand(c.action);
        EXPECT_EQ(fake.scores.request, c.request);
        EXPECT_EQ(fake.calls, c.calls);
        EXPECT_TRUE(state->isClosing());
    }
}

TEST_F(FlowStatesTest, ARunLeftWithoutSavingOrScoringShowsTheMenuNextAndReturnsToAFreshMainMenu)
{
    fake.scores.request = Request::GlobalTable;
    engine::Ref<game::PopupState> state = popup();
    state->onCommand("gameExitNoSave");
    EXPECT_EQ(fake.scores.request, Request::Menu);
    auto* back = dynamic_cast<test::MarkerState*>(state->getReturnState());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->name, "main menu");
    EXPECT_TRUE(state->isClosing());
}

TEST_F(FlowStatesTest, ThePlayedLevelsActionsTakeTheRunsNextStepOnce)
{
    const struct {
        const char* action;
        int times;
        test::Calls calls;
    } cases[] = {
        { "gameNextLevel", 1, { "next entry" } },
        { "gamePrevLevel", 1, { "previous level" } },
        { "gameLevelClear", 2, { "level end" } },
        { "bonusLevelFailed", 2, { "next entry" } },
        { "gameExit", 1, { "popup exit confirm" } },
        { "gamePause", 1, { "popup pause menu" } },
        { "blur", 1, { "popup pause menu" } },
        { "gameOptions", 1, { "options" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        fake.calls.clear();
        engine::Ref<game::GamePlayState> state = play();
        for (int i = 0; i < c.times; ++i)
            state->onCommand(c.action);
        EXPECT_EQ(fake.calls, c.calls);
    }
}

TEST_F(FlowStatesTest, AGameOverWithoutPointsEndsAtTheMainMenuWithoutATable)
{
    fake.scores.request = Request::LocalTable;
    play()->onCommand("gameOver");
    EXPECT_EQ(fake.scores.request, Request::Menu);
    EXPECT_EQ(fake.calls, (test::Calls { "enter main menu" }));
}

TEST_F(FlowStatesTest, LoadingBuildsAStepAFrameFillsTheBarPassesOverAFailedStepThenOpensTheMainMenu)
{
    bool built = false;
    std::vector<game::LoadingStep> steps;
    steps.push_back({ "first", [&built] { return built; }, [&built] { built = true; }, 0.5f });
    steps.push_back({ "broken", [] { return false; }, [] { throw std::runtime_error("no file"); }, 1.0f });
    engine::Ref<game::LoadingState> state = new game::LoadingState(&fake.flow, fake.menu, std::move(steps));
    const test::Calls expected[] = {
        { "progress 50" },
        { "progress 50", "progress 100" },
        { "progress 50", "progress 100", "enter main menu" },
    };
    for (const test::Calls& calls : expected) {
        state->update(engine::FrameEvent { {}, 0.1f });
        EXPECT_EQ(fake.calls, calls);
    }
    EXPECT_TRUE(built);
}

} // namespace
