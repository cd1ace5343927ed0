// The editor inside the running game on the shipped data: "edit" opens it, a saved level is tried in a
// play-test that ends in the editor again, and the test run leaves the saved progress, the profiles and
// the score tables (the registry store) byte for byte as they were.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "GameFixture.h"
#include "game/app/EditorFiles.h"
#include "game/app/EditorState.h"
#include "game/app/MainMenuState.h"

namespace {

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
        ::unsetenv(game::EditorFiles::kFolderVariable);
        std::filesystem::remove_all(levels);
    }

    template <typename T> bool in() { return dynamic_cast<T*>(game->getCurrentState()) != nullptr; }

    const test::DataPaths paths;
    std::filesystem::path levels;
};

TEST_F(EditorFlow, APlayTestToTheClearRecordsNothingAndReturnsToTheEditor)
{
    storeActiveUser("Tester");
    game->setEditorEnabled(true);
    start();
    ASSERT_TRUE(framesUntil([&] { return in<game::MainMenuState>(); }, 600));
    game->onCommand("edit");
    ASSERT_TRUE(in<game::EditorState>());
    game::LevelEditor* editor = game->getLevelEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->hasLevel());
    editor->placePlayerSpawner(engine::Point { 5, 4 });
    editor->getMaze()->getVEdge(engine::Point { 1, 1 }).setType(game::EdgeType::Wall);
    ASSERT_TRUE(editor->saveAs("fixture"));
    frame();

    const std::filesystem::path store = std::filesystem::path(std::getenv("OTTUM_REGISTRY_DIR")) / "user.reg";
    const std::string before = readAll(store);
    ASSERT_FALSE(before.empty());

    game->onCommand("editorPlay");
    game->onCommand("editTryModeNormal");
    ASSERT_TRUE(in<game::EditorTestState>());
    EXPECT_TRUE(game->isPlayTesting());
    // A level with a hero and nothing to free is cleared as soon as it starts.
    ASSERT_TRUE(framesUntil([&] { return in<game::EditorState>(); }, 600));
    EXPECT_FALSE(game->isPlayTesting());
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

TEST_F(EditorFlow, WithoutTheEditorFlagEditDoesNothing)
{
    storeActiveUser("Tester");
    start();
    ASSERT_TRUE(framesUntil([&] { return in<game::MainMenuState>(); }, 600));
    game->onCommand("edit");
    EXPECT_TRUE(in<game::MainMenuState>());
    EXPECT_EQ(game->getLevelEditor(), nullptr);
}

} // namespace
