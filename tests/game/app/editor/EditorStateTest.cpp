// The editor's states over doubles of their faces: the map converter's key, what entering the editor
// sets, the way back to the main menu, and a play-test that has nothing to load.

#include <gtest/gtest.h>

#include <string>

#include "FakeFlow.h"
#include "game/app/editor/EditorState.h"
#include "game/app/editor/LevelEditor.h"
#include "support/DialogRecorder.h"
#include "support/UiTestApp.h"

namespace {

class EditorStateTest : public ::testing::Test {
protected:
    // The state is handed the fake's flow, editor and run, so what it asks of them can be read
    // back from fake.calls and the fake's own fields.
    EditorStateTest() { state = new game::EditorState(&fake.flow, fake.editor, fake.run); }

    test::UiTestApp app;
    test::DialogRecorder dialogs;
    test::FakeGame fake;
    // Declared last, so this reference is dropped first, while the fakes the state was given still
    // exist.
    engine::Ref<game::EditorState> state;
};

TEST_F(EditorStateTest, TheCKeyOpensTheMapConverterAndNoOtherKeyDoes)
{
    // 67 is the code of the capital C, 68 is the next letter and 99 the small c, so a match on the
    // typed character instead of the key code would fail.
    const struct {
        int32_t key;
        test::Calls calls;
    } cases[] = {
        { 67, { "map converter" } },
        { 68, {} },
        { 99, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        fake.calls.clear();
        state->onKeyDown(c.key);
        EXPECT_EQ(fake.calls, c.calls);
    }
}

TEST_F(EditorStateTest, EnteringTheEditorEndsAPlayTestAndHidesTheMenuBackground)
{
    // Both start as the opposite of what is expected below, so an enter() that did nothing would
    // fail.
    fake.editor.playTesting = true;
    fake.flow.background->setVisible(true);
    state->enter();
    EXPECT_FALSE(fake.editor.playTesting);
    EXPECT_FALSE(fake.flow.background->isVisible());
}

TEST_F(EditorStateTest, LeavingASavedLevelAsksForTheMenuMusicAndAFreshMainMenu)
{
    engine::Ref<game::LevelEditor> level = new game::LevelEditor;
    fake.editor.levelEditor = level.get();
    state->onCommand("editorExit");
    // The list is compared in order: the music is asked for before the switch.
    EXPECT_EQ(fake.calls, (test::Calls { "menu music", "switch to main menu" }));
}

TEST_F(EditorStateTest, ALevelWithoutAFileIsNotTriedButAskedToBeSaved)
{
    engine::Ref<game::LevelEditor> level = new game::LevelEditor;
    fake.editor.levelEditor = level.get();
    state->onCommand("editorPlay");
    EXPECT_EQ(dialogs.shown, (std::vector<std::string> { "Play Test|Save the level before trying it." }));
    // The refusal comes before any screen is put on the popups.
    EXPECT_EQ(fake.flow.popups->getCurrentScreen(), nullptr);
}

TEST_F(EditorStateTest, APlayTestWithoutALevelReportsTheLoadErrorAndEndsAtTheMainMenu)
{
    engine::Ref<game::EditorTestState> test
        = new game::EditorTestState(&fake.flow, fake.editor, fake.run, game::GameMode::Retro);
    // One update is enough to try the load, report the failure and leave.
    test->update(engine::FrameEvent {});
    EXPECT_EQ(dialogs.shown,
        (std::vector<std::string> { std::string(game::EditorTestState::kLoadErrorCaption) + "|"
            + game::EditorTestState::kLoadErrorText }));
    EXPECT_EQ(fake.calls, (test::Calls { "enter main menu" }));
}

} // namespace
