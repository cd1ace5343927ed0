// The loading's, the menu's, the popups' and the run's flow states over doubles of their faces: where each action leads
// (a popup, a step of the run, the main menu), which score table the main menu shows next, where a new run
// starts in its manifest and what the level loading makes of the manifest's entries.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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

// Pairs an action with the calls it must cause. The whole list is compared, so an unexpected extra
// call fails a case, and an empty list means that nothing may be recorded.
struct ActionCase {
    const char* action;
    test::Calls calls;
};

// The states under test take references to the parts of one FakeGame: a test sets their inputs
// there and reads the results back from it. GoogleTest builds a new fixture for each test, so only
// the cases inside one loop have to reset what they share.
class FlowStatesTest : public ::testing::Test {
protected:
    engine::Ref<game::MainMenuState> mainMenu()
    {
        engine::Ref<game::MainMenuState> state
            = new game::MainMenuState(&fake.flow, fake.menu, fake.run, fake.editor, fake.scores);
        // The flow sees the state as its current one, as in a running game. The returned Ref keeps
        // it alive when an action makes the flow switch to another state.
        fake.flow.current = state.get();
        return state;
    }

    engine::Ref<game::PopupState> popup()
    {
        // The quit confirmation serves as the dialog for whichever action a test sends, because
        // tests call onCommand directly instead of pressing its buttons. Unlike the other two
        // helpers, this one leaves flow.current alone.
        return new game::PopupState(&fake.flow, fake.menu, fake.run, fake.scores, fake.menu.quitConfirm.get(),
            nullptr);
    }

    engine::Ref<game::GamePlayState> play()
    {
        engine::Ref<game::GamePlayState> state = new game::GamePlayState(&fake.flow, fake.run, fake.scores);
        fake.flow.current = state.get();
        return state;
    }

    // The run's manifest from these entries, in a folder of the test's own that the application reads.
    void useManifest(const std::string& entries)
    {
        // Naming the folder after the running test keeps tests from reading each other's
        // manifests.
        folder = std::filesystem::path(::testing::TempDir())
            / ("flow_states_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Files left by an interrupted earlier run would otherwise still be found, such as a story
        // that a test expects to be missing.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the manifest is loaded below.
        std::ofstream(folder / "manifest.xml") << "<levelManifest>" << entries << "</levelManifest>\n";
        app.setUseDiskFiles(true);
        app.setBaseDirectory(folder.string() + "/");
        ASSERT_TRUE(fake.run.manifest.load("manifest.xml"));
    }

    void TearDown() override
    {
        // The path stays empty in tests that never call useManifest, and those have nothing to
        // remove.
        if (!folder.empty())
            std::filesystem::remove_all(folder);
    }

    // Declared before the fake, so it is constructed first and destroyed last.
    test::UiTestApp app;
    test::FakeGame fake;
    std::filesystem::path folder;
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
        // Sends newRetro to the locked popup; the unlocked way has a test of its own.
        fake.menu.retroLockedNow = true;
        mainMenu()->onCommand(c.action);
        EXPECT_EQ(fake.calls, c.calls);
    }
    // Left by the heroChooseDizzy case; the unknown action after it must not change the hero.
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
    // The start level and the speed begin away from the values expected below, so the test passes
    // only if the action resets them: 12 to 0 and 1.5 to 1.
    fake.run.startLevel = 12;
    fake.run.speed = 1.5f;
    mainMenu()->onCommand("newRetro");
    EXPECT_EQ(fake.run.mode, game::GameMode::Retro);
    EXPECT_EQ(fake.run.startLevel, 0);
    EXPECT_EQ(fake.run.speed, 1.0f);
}

TEST_F(FlowStatesTest, AScoredRunEndsAtTheTableItWasEnteredIn)
{
    // Declining the online post leads to the local table only if the score was entered there,
    // otherwise to the menu. Accepting leads to the global table either way.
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
        // Reset for each case, or a table requested by the previous one could pass for this one's
        // result.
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
    // Starts at a table, so the Menu expected below must come from the action itself.
    fake.scores.request = Request::GlobalTable;
    engine::Ref<game::PopupState> state = popup();
    state->onCommand("gameExitNoSave");
    EXPECT_EQ(fake.scores.request, Request::Menu);
    // The cast gives null if the popup returns anything but the fake's marker, and the assertion
    // then stops the test before the name is read.
    auto* back = dynamic_cast<test::MarkerState*>(state->getReturnState());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->name, "main menu");
    EXPECT_TRUE(state->isClosing());
}

TEST_F(FlowStatesTest, ThePlayedLevelsActionsTakeTheRunsNextStepOnce)
{
    // Where times is 2 the action is sent twice to the same state but only one call is expected,
    // so the repeat must be ignored.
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
        // A new state for each case, so that a step already taken does not block the next action.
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
    // A step holds a name, a check whether it is done, the work itself and the bar's fraction once
    // it is passed: 0.5 shows as 50.
    steps.push_back({ "first", [&built] { return built; }, [&built] { built = true; }, 0.5f });
    // This check never turns true and the work throws, yet the bar must still reach 100 and
    // loading must go on.
    steps.push_back({ "broken", [] { return false; }, [] { throw std::runtime_error("no file"); }, 1.0f });
    engine::Ref<game::LoadingState> state = new game::LoadingState(&fake.flow, fake.menu, std::move(steps));
    // The calls are not cleared between updates, so each list repeats the earlier ones and adds
    // exactly one: two frames for the steps, a third for the menu.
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

TEST_F(FlowStatesTest, ANewRunStartsTheControllerOfItsModeAtTheStartLevelsEntryThenLoadsTheLevel)
{
    useManifest(R"(<theme path="t.xml"/><level path="a.xml"/><level path="b.xml"/><level path="c.xml"/>)");
    // The sequence index counts every entry, the theme at 0 included, while the level number
    // counts only the levels before the entry. Start level 2 is b.xml: index 2, with a.xml before
    // it, so number 1.
    const struct {
        int32_t startLevel;
        bool restore;
        int32_t sequenceIndex;
        int32_t levelNumber;
    } cases[] = {
        { 2, false, 2, 1 },
        { 3, false, 3, 2 },
        { 1, false, 1, 0 },
        // A level the manifest does not have starts the run at its first entry.
        { 9, false, 0, 0 },
        // Without saved progress a restored run starts where a new one would.
        { 2, true, 2, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.startLevel);
        fake.calls.clear();
        // A new controller for each case, so the speed checked below cannot be left over from the
        // previous one.
        fake.run.controller = new game::PlayController(nullptr);
        fake.run.startLevel = c.startLevel;
        fake.run.speed = 1.5f;
        // No case expects 7, so both numbers must have been written by enter().
        fake.run.sequenceIndex = 7;
        fake.run.levelNumber = 7;
        engine::Ref<game::NewGameState> state
            = new game::NewGameState(&fake.flow, fake.run, game::GameMode::Retro, c.restore);
        state->enter();
        EXPECT_EQ(fake.run.sequenceIndex, c.sequenceIndex);
        EXPECT_EQ(fake.run.levelNumber, c.levelNumber);
        EXPECT_FLOAT_EQ(fake.run.controller->getSpeed(), 1.5f);
        EXPECT_EQ(fake.calls, (test::Calls { "start controller 1", "switch to a state" }));
        // The recorded call does not tell which state was switched to, so its type is checked
        // here.
        EXPECT_NE(dynamic_cast<game::LevelLoadState*>(fake.flow.current.get()), nullptr);
        // Drops the loading state, so the next case cannot find this one's and pass by mistake.
        fake.flow.current = nullptr;
    }
}

TEST_F(FlowStatesTest, TheMapComesBeforeALevelAndBeforeWhatLeadsToOneOnly)
{
    // The two literals join into one manifest with indexes 0 to 7: theme, a.xml, bonus, help
    // screen, told, untold, c.xml, told.
    useManifest(R"(<theme path="t.xml"/><level path="a.xml"/><bonus path="b.xml"/><helpScreen path="h.xml"/>)"
                R"(<story path="told.xml"/><story path="untold.xml"/><level path="c.xml"/><story path="told.xml"/>)");
    std::filesystem::create_directories(folder / "res/story/Derad");
    // Only this story exists on disk, and only for Derad, which is what makes untold.xml one that
    // the hero lacks.
    std::ofstream(folder / "res/story/Derad/told.xml") << "<story/>\n";
    // Skipped entries pass the question on to the next one. Doc at 4 passes over both stories and
    // reaches the level at 6, while Doc at 7 passes over the last story and finds nothing. Indexes
    // -1 and 8 lie just outside the manifest.
    const struct {
        const char* hero;
        int32_t index;
        bool map;
    } cases[] = {
        { "Derad", 0, true },   // a theme looks on to its level
        { "Derad", 1, true },   // a level
        { "Derad", 2, false },  // a bonus level
        { "Derad", 3, false },  // a help screen
        { "Derad", 4, false },  // a story the hero has is shown instead
        { "Derad", 5, true },   // a story the hero lacks looks on to the level
        { "Doc", 4, true },     // Doc is told no stories
        { "Doc", 7, false },    // the walk ends at the manifest's end
        { "Derad", -1, false },
        { "Derad", 8, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.hero) + " " + std::to_string(c.index));
        fake.run.hero = c.hero;
        EXPECT_EQ(game::LevelLoadState::showsMap(fake.run, c.index), c.map);
    }
}

TEST_F(FlowStatesTest, LevelLoadingEndsTheRunAtTheMainMenuPastTheManifestWithoutAControllerOrABrokenLevel)
{
    // The level's file is never written, so the entry exists but its level cannot load.
    useManifest(R"(<level path="missing.xml"/>)");
    // Index 1 is one past the only entry. The level number rises from 4 to 5 only where a level
    // entry is actually reached with a controller present.
    const struct {
        const char* name;
        int32_t sequenceIndex;
        bool controller;
        test::Calls calls;
        int32_t levelNumber;
    } cases[] = {
        { "past the manifest", 1, true, { "enter main menu" }, 4 },
        { "no controller", 0, false, { "enter main menu" }, 4 },
        { "a level that does not load", 0, true, { "enter main menu" }, 5 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fake.calls.clear();
        fake.run.sequenceIndex = c.sequenceIndex;
        fake.run.levelNumber = 4;
        fake.run.controller = c.controller ? new game::PlayController(nullptr) : nullptr;
        engine::Ref<game::LevelLoadState> state = new game::LevelLoadState(&fake.flow, fake.run);
        state->enter();
        // Loading may take several frames, so the loop runs until something is recorded. The limit
        // of five makes a state that never finishes fail the comparison below instead of hanging
        // the test.
        for (int32_t n = 0; n < 5 && fake.calls.empty(); ++n) {
            engine::FrameEvent frame { {}, 0.1f };
            fake.flow.screens->update(frame);
            state->update(frame);
        }
        EXPECT_EQ(fake.calls, c.calls);
        EXPECT_EQ(fake.run.levelNumber, c.levelNumber) << "a level entry counts before it loads";
    }
}

} // namespace
