#pragma once
// A Game started on a headless application over a folder of its own: the splash layout and a 250-pixel
// load bar on disk, no archive, a fresh registry key. Frames are fired through the application's update
// signal, as the application does.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/graphics/MemoryBitmap.h"
#include "engine/platform/RegistryKey.h"
#include "engine/ui/ScreenLayoutLoader.h"
#include "game/app/flows/Game.h"
#include "game/app/profile/UserManager.h"
#include "game/play/PlayController.h"
#include "game/data/DataTree.h"
#include "support/FakeApp.h"

namespace test {

// The flows may run with no data at all: a missing archive, which would end the Game's start, counts as
// mounted. A damaged one still fails.
class NoArchiveApp : public FakeApp {
public:
    bool addArchive(const std::string& path) override
    {
        return FakeApp::addArchive(path) || !platformFileExists(path);
    }
};

class GameFixture : public ::testing::Test {
protected:
    static constexpr int32_t kBarWidth = 250;

    void SetUp() override
    {
        engine::ScreenLayoutLoader::install();
        folder = std::filesystem::temp_directory_path() / "game_app";
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "splash");
        std::ofstream(folder / "splash/splashScreen.xml")
            << "<screenLayout><group name=\"loadBar\" x=\"320\" y=\"400\"/></screenLayout>\n";
        engine::MemoryBitmap bar;
        bar.allocate(kBarWidth, 12);
        writePng(folder / "splash/loadBarFull.png", bar);
        app.setBaseDirectory(folder.string() + "/");
        forgetSettings();
    }

    void TearDown() override
    {
        if (started)
            game->terminate();
        game = nullptr;
        engine::ScreenLayoutLoader::install();
    }

    void forgetSettings()
    {
        engine::Ref<engine::RegistryKey> company = app.openRegistryKey(engine::RegistryRoot::CurrentUser, "Vantaro");
        ASSERT_TRUE(company);
        if (engine::Ref<engine::RegistryKey> users = app.openRegistryKey(engine::RegistryRoot::CurrentUser,
                std::string("Vantaro\\") + game::Game::kProductTitle + "\\users")) {
            std::vector<std::string> names;
            users->listSubkeys(names);
            for (const std::string& name : names)
                users->deleteSubkey(name);
            users->close();
        }
        company->deleteSubkey(game::Game::kProductTitle);
    }

    engine::Ref<engine::RegistryKey> settingsKey()
    {
        return app.openRegistryKey(engine::RegistryRoot::CurrentUser, std::string("Vantaro\\") + game::Game::kProductTitle);
    }

    // Stores a profile and makes it the active one, as a player did on an earlier start.
    void storeActiveUser(const std::string& name)
    {
        game::UserManager users;
        ASSERT_TRUE(users.open("Vantaro", game::Game::kProductTitle));
        engine::Ref<game::UserProfile> profile = new game::UserProfile(name);
        ASSERT_TRUE(users.addUser(profile.get()));
        users.close();
    }

    void start()
    {
        engine::AppConfig config;
        game->getConfig(config);
        game->init(&app);
        started = true;
    }

    void frame(float seconds = 0.1f)
    {
        engine::FrameEvent event;
        event.elapsed = seconds;
        app.updateSignal.fire(event);
    }

    // Runs frames until the test holds or a bound is reached; false when it never held.
    template <typename Test>
    bool framesUntil(Test&& holds, int32_t bound = 300)
    {
        for (int32_t i = 0; i < bound && !holds(); ++i)
            frame();
        return holds();
    }

    // The game as the faces it gives its states, screens and play: what they see is what the tests look at.
    game::FlowServices& flowServices() { return *game; }
    game::MenuHost& menuHost() { return *game; }
    game::RunHost& runHost() { return *game; }
    game::EditorHost& editorHost() { return *game; }
    game::HighScoreHost& highScoreHost() { return *game; }
    game::GameServices& gameServices() { return *game; }
    // The run's controller as the play tests look into it: the Game makes play controllers only.
    game::PlayController* playController()
    {
        return dynamic_cast<game::PlayController*>(runHost().getPlayController());
    }

    std::filesystem::path folder;
    NoArchiveApp app;
    engine::Ref<game::Game> game = new game::Game;
    bool started = false;
};

} // namespace test
