// The editor inside the running game on the shipped data: "edit" opens it, a saved level is tried in a
// play-test run of its own, and that run leaves the saved progress, the profiles and the score tables (the
// registry store) byte for byte as they were.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "engine/os/DialogService.h"
#include "engine/ui/TextItem.h"
#include "game/app/between/BetweenStates.h"
#include "game/app/editor/EditorFiles.h"
#include "game/app/editor/EditorState.h"
#include "game/app/editor/KindNames.h"
#include "game/app/flows/MainMenuState.h"
#include "game/app/flows/PopupState.h"
#include "game/app/flows/RunStates.h"

namespace {

// Answers every question as told (OK by default) and keeps the game's boxes off the screen.
class AnsweringDialogs : public os::DialogService {
public:
    void showMessage(const std::string&, const std::string& text, bool) override { messages.push_back(text); }
    bool askOkCancel(const std::string& title, const std::string&) override
    {
        questions.push_back(title);
        return ok;
    }
    std::vector<std::string> messages;
    std::vector<std::string> questions;
    bool ok = true;
};

std::string textOf(engine::TransitionScreen* screen, const char* name)
{
    auto* text = screen ? screen->find<engine::TextItem>(name) : nullptr;
    return text ? text->getText() : std::string("(no ") + name + ")";
}

std::string readAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class EditorFlow : public test::GameFixture {
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        ASSERT_TRUE(std::filesystem::exists(paths.bin / game::Game::kArchive)) << "the archive is built with the tests";
        app.setBaseDirectory(paths.bin.string() + "/");
        levels = paths.scratch("editor_flow_levels");
        std::filesystem::remove_all(levels);
        ::setenv(game::EditorFiles::kFolderVariable, levels.string().c_str(), 1);
    }

    void TearDown() override
    {
        GameFixture::TearDown();
        os::setDialogService(nullptr);
        ::unsetenv(game::EditorFiles::kFolderVariable);
        std::filesystem::remove_all(levels);
    }

    template <typename T> bool in() { return dynamic_cast<T*>(game->getCurrentState()) != nullptr; }

    // Starts the game with a player and the editor on and opens the editor from the main menu; null when
    // it does not open.
    game::LevelEditor* openEditor()
    {
        os::setDialogService(&dialogs);
        storeActiveUser("Tester");
        editorHost().setEditorEnabled(true);
        start();
        if (!framesUntil([&] { return in<game::MainMenuState>(); }, 600))
            return nullptr;
        game->onCommand("edit");
        return in<game::EditorState>() ? editorHost().getLevelEditor() : nullptr;
    }

    const test::DataPaths paths;
    std::filesystem::path levels;
    AnsweringDialogs dialogs;
};

// The tried level is level 9999 of a run of the manifest that ends after it, played by the game's own play
// state; the run keeps no progress, enters no score and ends in the main menu.
TEST_F(EditorFlow, APlayTestIsLevel9999OfARunThatEndsAfterItAndKeepsNothing)
{
    game::LevelEditor* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    editor->placePlayerSpawner(engine::Point { 5, 4 });
    editor->setName("Fixture Run");
    ASSERT_TRUE(editor->saveAs("fixture"));
    frame();

    const std::filesystem::path store = std::filesystem::path(std::getenv("OTTUM_REGISTRY_DIR")) / "user.reg";
    const std::string before = readAll(store);
    ASSERT_FALSE(before.empty());

    game->onCommand("editorPlay");
    game->onCommand("editTryModeNormal");
    ASSERT_TRUE(in<game::EditorTestState>());
    EXPECT_TRUE(editorHost().isPlayTesting());
    frame();
    ASSERT_TRUE(in<game::GamePlayState>());
    EXPECT_EQ(runHost().getLevelNumber(), 9999);
    EXPECT_EQ(runHost().getSequenceIndex(), 9999);
    EXPECT_FALSE(app.cursorShown) << "the steering arrows stand in for the cursor";
    game::PlayController* play = playController();
    ASSERT_NE(play, nullptr);
    ASSERT_TRUE(framesUntil([&] { return play->startBoard().getStartScreen() != nullptr; }, 60));
    EXPECT_EQ(textOf(play->startBoard().getStartScreen(), "levelHeaderText"), "Level:9999");
    EXPECT_EQ(textOf(play->getHud(), "levelText"), "Level 9999");

    // A level with a hero and nothing to free is cleared as soon as it starts; its run has no next level.
    ASSERT_TRUE(framesUntil([&] { return in<game::LevelEndState>(); }, 600));
    game->onCommand("levelEndScrDone");
    ASSERT_TRUE(framesUntil([&] {
        return in<game::PopupState>() && flowServices().getPopupScreenMgr()->getCurrentScreen() == runHost().getPostOnlinePrompt();
    }, 60));
    game->onCommand("postOnlineScoreNo");
    ASSERT_TRUE(framesUntil([&] { return in<game::MainMenuState>(); }, 60));
    EXPECT_FALSE(editorHost().isPlayTesting());
    for (int32_t i = 0; i < 20; ++i)
        frame();
    EXPECT_EQ(readAll(store), before) << "no progress, continue point or score was stored";
    EXPECT_NE(flowServices().getSaveGame(), nullptr);

    // The editor still holds the tried level.
    game->onCommand("edit");
    ASSERT_TRUE(in<game::EditorState>());
    EXPECT_EQ(editor->getFileName(), "fixture");
    ASSERT_NE(editor->getPlayer(), nullptr);
    EXPECT_EQ(editor->getPlayer()->getCell(), (engine::Point { 5, 4 }));
}

TEST_F(EditorFlow, APlayTestPausesOnEscapeAndAFailedLoadGoesToTheMainMenu)
{
    game::LevelEditor* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    editor->placePlayerSpawner(engine::Point { 0, 0 });
    editor->setColor(game::FollowerColor::Blue);
    editor->placeCageSpawner(engine::Point { 10, 9 });
    editor->placeHome(engine::Point { 10, 0 });
    ASSERT_TRUE(editor->saveAs("paused"));

    game->onCommand("editorPlay");
    game->onCommand("editTryModeNormal");
    ASSERT_TRUE(framesUntil([&] { return in<game::GamePlayState>(); }, 10));
    ASSERT_TRUE(framesUntil([&] {
        game->onKeyDown(27);
        return in<game::PopupState>();
    }, 300));
    auto* popup = dynamic_cast<game::PopupState*>(game->getCurrentState());
    EXPECT_TRUE(dynamic_cast<game::GamePlayState*>(popup->getReturnState()) != nullptr);
    EXPECT_TRUE(framesUntil([&] { return flowServices().getPopupScreenMgr()->getCurrentScreen() == runHost().getPauseMenu(); }, 30));

    std::filesystem::remove(levels / "paused.xml");
    game->onCommand("gameExitNoSave");
    ASSERT_TRUE(framesUntil([&] { return in<game::MainMenuState>(); }, 60));
    game->onCommand("edit");
    game->onCommand("editorPlay");
    game->onCommand("editTryModeNormal");
    dialogs.messages.clear();
    frame();
    ASSERT_FALSE(dialogs.messages.empty());
    EXPECT_EQ(dialogs.messages.back(), game::EditorTestState::kLoadErrorText);
    EXPECT_TRUE(in<game::MainMenuState>());
}

// The choosers slide over the editor, which the game keeps drawing behind them; Open picks from the saved
// levels instead of reopening the last file; the tried level is named by its own name.
TEST_F(EditorFlow, TheChoosersShowOverTheEditorAndTheTriedLevelKeepsItsName)
{
    game::LevelEditor* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    engine::ScreenMgr* screens = flowServices().getScreenMgr();
    ASSERT_TRUE(framesUntil([&] { return !screens->isBusy(); }, 120));
    editor->placePlayerSpawner(engine::Point { 5, 4 });
    editor->setName("Fixture Run");
    ASSERT_TRUE(editor->saveAs("first"));
    game->onCommand("editorNew");
    ASSERT_EQ(editor->getFileName(), "");

    engine::ScreenMgr* popups = flowServices().getPopupScreenMgr();
    game::EditorLevelChooser* chooser = editorHost().getEditorLevelChooser();
    ASSERT_NE(chooser, nullptr);
    game->onCommand("editorOpen");
    ASSERT_TRUE(framesUntil([&] { return !popups->isBusy(); }, 120));
    EXPECT_EQ(popups->getCurrentScreen(), chooser);
    EXPECT_EQ(screens->getCurrentScreen(), editorHost().getEditorScreen())
        << "the editor stays behind the chooser";
    EXPECT_EQ(editor->getFileName(), "") << "Open waits for a choice";
    EXPECT_TRUE(editor->getObjects().empty());
    EXPECT_EQ(chooser->getNames(), (std::vector<std::string> { "first" }));
    ASSERT_EQ(chooser->getChosenName(), "first");
    game->onCommand("editorOpenChosen");
    EXPECT_EQ(editor->getFileName(), "first");
    EXPECT_EQ(editor->getName(), "Fixture Run");
    ASSERT_TRUE(framesUntil([&] { return !popups->isBusy(); }, 120));
    EXPECT_EQ(popups->getCurrentScreen(), nullptr);

    game->onCommand("editorPlay");
    ASSERT_TRUE(framesUntil([&] { return !popups->isBusy(); }, 120));
    EXPECT_EQ(popups->getCurrentScreen(), editorHost().getEditModeChooser());
    EXPECT_EQ(screens->getCurrentScreen(), editorHost().getEditorScreen());
    game->onCommand("editTryCancel");
    ASSERT_TRUE(framesUntil([&] { return !popups->isBusy(); }, 120));
    EXPECT_EQ(popups->getCurrentScreen(), nullptr);
    EXPECT_TRUE(in<game::EditorState>());

    game->onCommand("editorPlay");
    game->onCommand("editTryModeNormal");
    ASSERT_TRUE(framesUntil([&] { return in<game::GamePlayState>(); }, 10));
    game::PlayController* play = playController();
    ASSERT_TRUE(framesUntil([&] { return play->startBoard().getStartScreen() != nullptr; }, 60));
    EXPECT_EQ(textOf(play->startBoard().getStartScreen(), "levelTitleText"), "");
    EXPECT_EQ(editor->getName(), "Fixture Run");
}

// Every monster type the editor places and every device has a name for the player in the data.
TEST_F(EditorFlow, EveryKindTheEditorPlacesHasAPlayersName)
{
    game::LevelEditor* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    game::MonsterManifest* manifest = editor->getMonsterTypes();
    ASSERT_NE(manifest, nullptr);
    ASSERT_GT(manifest->getTypeCount(), 5);
    for (int32_t i = 0; i < manifest->getTypeCount(); ++i) {
        const std::string type = manifest->getType(i)->getName();
        EXPECT_NE(game::KindNames::of(type), type);
    }
    for (const char* device : game::LevelEditor::kDeviceTypeNames)
        EXPECT_NE(game::KindNames::of(device), device);
}

TEST_F(EditorFlow, ClosingTheWindowInTheEditorAsksFirstOnlyWhenChangesAreUnsaved)
{
    game::LevelEditor* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(game->confirmClose()) << "nothing unsaved";
    EXPECT_TRUE(dialogs.questions.empty());

    editor->placeCageSpawner(engine::Point { 2, 2 });
    dialogs.ok = false;
    EXPECT_FALSE(game->confirmClose());
    EXPECT_EQ(dialogs.questions, (std::vector<std::string> { game::LevelEditor::kDiscardCaption }));
    EXPECT_TRUE(in<game::EditorState>()) << "Cancel keeps the editor open";
    EXPECT_EQ(editor->getObjects().size(), 1u);
    dialogs.ok = true;
    EXPECT_TRUE(game->confirmClose());
    EXPECT_EQ(dialogs.questions.size(), 2u);

    // A popup over the editor (the map converter, key C) is still the editor: the question is asked, and
    // Cancel leaves the popup where it was.
    game->onKeyDown('C');
    ASSERT_TRUE(in<game::PopupState>());
    dialogs.ok = false;
    EXPECT_FALSE(game->confirmClose());
    EXPECT_EQ(dialogs.questions.size(), 3u);
    EXPECT_TRUE(in<game::PopupState>());
    dialogs.ok = true;
    EXPECT_TRUE(game->confirmClose());
    EXPECT_EQ(dialogs.questions.size(), 4u);
    game->onCommand("mapConvertDone");
    ASSERT_TRUE(framesUntil([&] { return in<game::EditorState>(); }, 60));

    // Elsewhere the window closes without a question, whatever the editor holds.
    dialogs.ok = false;
    game->onCommand("editorExit");
    ASSERT_TRUE(in<game::EditorState>());
    dialogs.ok = true;
    game->onCommand("editorExit");
    ASSERT_TRUE(in<game::MainMenuState>());
    dialogs.questions.clear();
    EXPECT_TRUE(game->confirmClose());
    EXPECT_TRUE(dialogs.questions.empty());
}

TEST_F(EditorFlow, WithoutTheEditorFlagEditDoesNothing)
{
    storeActiveUser("Tester");
    start();
    ASSERT_TRUE(framesUntil([&] { return in<game::MainMenuState>(); }, 600));
    game->onCommand("edit");
    EXPECT_TRUE(in<game::MainMenuState>());
    EXPECT_EQ(editorHost().getLevelEditor(), nullptr);
}

} // namespace
