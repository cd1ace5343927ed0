// The editor inside the running game on the shipped data: "edit" opens it, a saved level is tried in a
// play-test that ends in the editor again, and the test run leaves the saved progress, the profiles and
// the score tables (the registry store) byte for byte as they were.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "engine/os/DialogService.h"
#include "engine/ui/TextItem.h"
#include "game/app/EditorFiles.h"
#include "game/app/KindNames.h"
#include "game/app/EditorState.h"
#include "game/app/MainMenuState.h"

namespace {

// Answers every question with OK and keeps the game's boxes off the screen.
class AnsweringDialogs : public os::DialogService {
public:
    void showMessage(const std::string&, const std::string& text, bool) override { messages.push_back(text); }
    bool askOkCancel(const std::string&, const std::string&) override { return true; }
    std::vector<std::string> messages;
};

// A null screen, a component that is not there and one that is not a TextItem all give the same
// placeholder, so a check fails with a readable text instead of crashing. For example
// textOf(nullptr, "levelText") gives "(no levelText)", which differs from the "" of a text that
// exists but is blank.
std::string textOf(engine::TransitionScreen* screen, const char* name)
{
    auto* text = screen ? dynamic_cast<engine::TextItem*>(screen->getComponent(name)) : nullptr;
    return text ? text->getText() : std::string("(no ") + name + ")";
}

// Reads raw bytes, so line ends compare as stored. A file that cannot be opened gives an empty
// string, not an error.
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
        // This has to follow GameFixture::SetUp, which points the application at its own splash
        // folder; here the folder with the built archive takes its place.
        app.setBaseDirectory(paths.bin.string() + "/");
        levels = paths.scratch("editor_flow_levels");
        // What an earlier run left would show up in the chooser's list, which a test compares
        // whole.
        std::filesystem::remove_all(levels);
        ::setenv(game::EditorFiles::kFolderVariable, levels.string().c_str(), 1);
    }

    void TearDown() override
    {
        // The game ends first, while the levels folder and its variable still stand. The variable
        // belongs to the whole process, so it is unset for the tests that follow.
        GameFixture::TearDown();
        os::setDialogService(nullptr);
        ::unsetenv(game::EditorFiles::kFolderVariable);
        std::filesystem::remove_all(levels);
    }

    // True for a state of type T or one derived from it; with no current state the cast gives null
    // and the answer is false.
    template <typename T> bool in() { return dynamic_cast<T*>(game->getCurrentState()) != nullptr; }

    const test::DataPaths paths;
    std::filesystem::path levels;
};

// Takes a copy of the store just before the play-test and compares it after the return, then
// checks that the editor still holds the spawner, the wall and the file name it had.
TEST_F(EditorFlow, APlayTestToTheClearRecordsNothingAndReturnsToTheEditor)
{
    // Writes the profile through a UserManager of its own and closes it, so it is stored before
    // start() brings the game up.
    storeActiveUser("Tester");
    // Without this flag the "edit" command leaves the main menu in place, as the last test shows.
    game->editor().setEditorEnabled(true);
    start();
    // A frame is 0.1 seconds, so 600 frames allow up to a minute of game time; the wait ends at
    // the first frame on which the menu is the state.
    ASSERT_TRUE(framesUntil([&] { return in<game::MainMenuState>(); }, 600));
    game->onCommand("edit");
    ASSERT_TRUE(in<game::EditorState>());
    game::LevelEditor* editor = game->editor().getLevelEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->hasLevel());
    editor->placePlayerSpawner(engine::Point { 5, 4 });
    editor->getMaze()->getVEdge(engine::Point { 1, 1 }).setType(game::EdgeType::Wall);
    ASSERT_TRUE(editor->saveAs("fixture"));
    frame();

    // OTTUM_REGISTRY_DIR must be set in the environment of the test. The copy is taken after the
    // save and a frame, so whatever those write is not counted against the play-test.
    const std::filesystem::path store = std::filesystem::path(std::getenv("OTTUM_REGISTRY_DIR")) / "user.reg";
    const std::string before = readAll(store);
    // readAll gives "" for a missing file, and two missing files would compare as equal below.
    ASSERT_FALSE(before.empty());

    game->onCommand("editorPlay");
    game->onCommand("editTryModeNormal");
    ASSERT_TRUE(in<game::EditorTestState>());
    EXPECT_TRUE(game->editor().isPlayTesting());
    // A level with a hero and nothing to free is cleared as soon as it starts.
    ASSERT_TRUE(framesUntil([&] { return in<game::EditorState>(); }, 600));
    EXPECT_FALSE(game->editor().isPlayTesting());
    // Two more seconds of game time, so a write that comes late, after the return to the editor,
    // is caught as well.
    for (int32_t i = 0; i < 20; ++i)
        frame();
    EXPECT_EQ(readAll(store), before);
    ASSERT_NE(editor->getPlayer(), nullptr);
    EXPECT_EQ(editor->getPlayer()->getCell(), (engine::Point { 5, 4 }));
    EXPECT_EQ(editor->getMaze()->getVEdge(engine::Point { 1, 1 }).getType(), game::EdgeType::Wall);
    EXPECT_EQ(editor->getFileName(), "fixture");

    game->onCommand("editorExit");
    EXPECT_TRUE(in<game::MainMenuState>());
}

// The choosers slide over the editor, which the game keeps drawing behind them; Open picks from the saved
// levels instead of reopening the last file; the tried level is named by its own name.
TEST_F(EditorFlow, TheChoosersShowOverTheEditorAndTheTriedLevelKeepsItsName)
{
    AnsweringDialogs dialogs;
    os::setDialogService(&dialogs);
    storeActiveUser("Tester");
    game->editor().setEditorEnabled(true);
    start();
    ASSERT_TRUE(framesUntil([&] { return in<game::MainMenuState>(); }, 600));
    game->onCommand("edit");
    game::LevelEditor* editor = game->editor().getLevelEditor();
    ASSERT_NE(editor, nullptr);
    engine::ScreenMgr* screens = game->getScreenMgr();
    // Screens slide in over several frames; the test goes on once the manager has come to rest.
    ASSERT_TRUE(framesUntil([&] { return !screens->isBusy(); }, 120));
    editor->placePlayerSpawner(engine::Point { 5, 4 });
    // The level's name differs from the file name "first" on purpose, so the checks after loading
    // can tell one from the other.
    editor->setName("Fixture Run");
    ASSERT_TRUE(editor->saveAs("first"));
    // A new level has no file name, so "first" can come back only through the chooser.
    game->onCommand("editorNew");
    ASSERT_EQ(editor->getFileName(), "");

    engine::ScreenMgr* popups = game->getPopupScreenMgr();
    game::EditorLevelChooser* chooser = game->editor().getEditorLevelChooser();
    ASSERT_NE(chooser, nullptr);
    game->onCommand("editorOpen");
    ASSERT_TRUE(framesUntil([&] { return !popups->isBusy(); }, 120));
    EXPECT_EQ(popups->getCurrentScreen(), chooser);
    EXPECT_EQ(screens->getCurrentScreen(), game->editor().getEditorScreen())
        << "the editor stays behind the chooser";
    EXPECT_EQ(editor->getFileName(), "") << "Open waits for a choice";
    // The saved level holds a spawner, so an empty object list shows that it has not been loaded
    // yet.
    EXPECT_TRUE(editor->getObjects().empty());
    EXPECT_EQ(chooser->getNames(), (std::vector<std::string> { "first" }));
    // The only saved level is chosen without a click, which lets "editorOpenChosen" follow
    // directly.
    ASSERT_EQ(chooser->getChosenName(), "first");
    game->onCommand("editorOpenChosen");
    EXPECT_EQ(editor->getFileName(), "first");
    EXPECT_EQ(editor->getName(), "Fixture Run");
    ASSERT_TRUE(framesUntil([&] { return !popups->isBusy(); }, 120));
    EXPECT_EQ(popups->getCurrentScreen(), nullptr);

    game->onCommand("editorPlay");
    ASSERT_TRUE(framesUntil([&] { return !popups->isBusy(); }, 120));
    EXPECT_EQ(popups->getCurrentScreen(), game->editor().getEditModeChooser());
    EXPECT_EQ(screens->getCurrentScreen(), game->editor().getEditorScreen());
    game->onCommand("editTryCancel");
    ASSERT_TRUE(framesUntil([&] { return !popups->isBusy(); }, 120));
    EXPECT_EQ(popups->getCurrentScreen(), nullptr);
    EXPECT_TRUE(in<game::EditorState>());

    // Gives the game a level number of its own, so a header made from that number instead of the
    // test play's text would fail the checks below.
    game->setLevelNumber(6);
    game->onCommand("editorPlay");
    game->onCommand("editTryModeNormal");
    ASSERT_TRUE(in<game::EditorTestState>());
    auto* test = dynamic_cast<game::EditorTestState*>(game->getCurrentState());
    // The controller and its start screen may come some frames after the state, so the controller
    // is tested for null before its board is asked.
    ASSERT_TRUE(framesUntil(
        [&] { return test->getController() && test->getController()->startBoard().getStartScreen(); }, 60));
    game::PlayController* play = test->getController();
    EXPECT_EQ(textOf(play->startBoard().getStartScreen(), "levelTitleText"), "");
    EXPECT_EQ(textOf(play->startBoard().getStartScreen(), "levelHeaderText"), "Test play");
    frame();
    EXPECT_EQ(textOf(play->getHud(), "levelText"), "Test play");
    ASSERT_TRUE(framesUntil([&] { return in<game::EditorState>(); }, 600));
}

// Every monster type the editor places and every device has a name for the player in the data.
TEST_F(EditorFlow, EveryKindTheEditorPlacesHasAPlayersName)
{
    storeActiveUser("Tester");
    game->editor().setEditorEnabled(true);
    start();
    ASSERT_TRUE(framesUntil([&] { return in<game::MainMenuState>(); }, 600));
    game->onCommand("edit");
    auto* manifest
        = dynamic_cast<game::MonsterManifest*>(game->editor().getLevelEditor()->getMonsterManifest());
    ASSERT_NE(manifest, nullptr);
    // Keeps the loop from passing without checking anything when the manifest came out empty or
    // nearly so.
    ASSERT_GT(manifest->getTypeCount(), 5);
    for (int32_t i = 0; i < manifest->getTypeCount(); ++i) {
        const std::string type = manifest->getType(i)->getName();
        // A name equal to the type's own identifier counts as missing.
        EXPECT_NE(game::KindNames::of(type), type);
    }
    for (const char* device : game::LevelEditor::kDeviceTypeNames)
        EXPECT_NE(game::KindNames::of(device), device);
}

// The command is handled without running a frame, so both the unchanged state and the absence of a
// level editor are checked right after it.
TEST_F(EditorFlow, WithoutTheEditorFlagEditDoesNothing)
{
    storeActiveUser("Tester");
    start();
    ASSERT_TRUE(framesUntil([&] { return in<game::MainMenuState>(); }, 600));
    game->onCommand("edit");
    EXPECT_TRUE(in<game::MainMenuState>());
    EXPECT_EQ(game->editor().getLevelEditor(), nullptr);
}

} // namespace
