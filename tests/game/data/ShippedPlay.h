#pragma once
// A shipped level played through the real play controller as the game runs it: the entries of both
// manifests, the Game as the controller reaches it (it hears the actions and steers by keys only) and one
// level loaded, started and cleared away again.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ShippedLevel.h"
#include "ShippedTree.h"
#include "engine/core/Ref.h"
#include "game/play/PlayController.h"
#include "game/play/PlayState.h"
#include "game/play/RetroController.h"
#include "game/world/GameScreen.h"
#include "game/world/LevelManifest.h"

namespace test {

struct PlayEntry {
    std::string path;
    bool retro = false;
    bool bonus = false;
    // The level number the run shows: a bonus level has the number of the level before it.
    int32_t number = 0;
};

// The levels and bonus levels of one manifest, in the order a run plays them.
inline std::vector<PlayEntry> manifestEntries(bool retro)
{
    std::vector<PlayEntry> all;
    engine::Ref<game::LevelManifest> manifest = new game::LevelManifest;
    EXPECT_TRUE(manifest->load(retro ? "res/levels/levelManifestRetro.xml" : "res/levels/levelManifestNormal.xml"));
    int32_t number = 0;
    for (int32_t i = 0; i < manifest->getEntryCount(); ++i) {
        const game::ManifestEntryType type = manifest->getEntryType(i);
        if (type == game::ManifestEntryType::Level)
            ++number;
        if (type == game::ManifestEntryType::Level || type == game::ManifestEntryType::Bonus)
            all.push_back({ manifest->getEntryPath(i), retro, type == game::ManifestEntryType::Bonus, std::max(number, 1) });
    }
    return all;
}

class PlayGame : public ShippedGame {
public:
    int32_t getLevelNumber() override { return levelNumber; }
    game::GameMode getMode() const override { return retro ? game::GameMode::Retro : game::GameMode::Normal; }
    bool isMouseEnabled() override { return false; }
    void onCommand(const std::string& action) override { actions.push_back(action); }
    void reportEvent(int32_t, int32_t, const std::string& reason, int32_t, const std::string& detail) override
    {
        events.push_back(reason + " (" + detail + ")");
    }

    bool heard(const std::string& action) const
    {
        return std::find(actions.begin(), actions.end(), action) != actions.end();
    }

    int32_t levelNumber = 1;
    bool retro = false;
    std::vector<std::string> actions;
    // What the play reported, as "Player Killed (the monster's class)".
    std::vector<std::string> events;
};

// A fixture's base: the shipped world, the Game's services installed while it lives.
class ShippedPlay : public ::testing::Test, protected ShippedWorld {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openWorld("res/levels/levelManifestNormal.xml"));
        game::GameServices::setInstance(&game);
    }

    void TearDown() override
    {
        game::GameServices::setInstance(nullptr);
        closeTree();
    }

    // The entry's level loaded on a new controller and started; null when it does not load.
    engine::Ref<game::PlayController> startLevel(const PlayEntry& entry)
    {
        game.actions.clear();
        game.events.clear();
        game.levelNumber = entry.number;
        game.retro = entry.retro;
        screen = new game::GameScreen;
        engine::Ref<game::PlayController> play
            = entry.retro ? new game::RetroController(screen.get()) : new game::PlayController(screen.get());
        play->setTheme(world.get());
        play->setCreatureTheme(creatures.get());
        play->setMonsterManifest(manifest.get());
        play->buildStartScreens();
        if (!play->loadLevel(entry.path))
            return nullptr;
        play->startLevel();
        return play;
    }

    static void endLevel(game::PlayController& play)
    {
        play.clearObjects();
        play.removeAllDecos();
        play.removeStartScreens();
        play.setTheme(nullptr);
    }

    static std::string stateName(game::PlayController& play)
    {
        return play.flow().current() ? play.flow().current()->getName() : "no state";
    }

    PlayGame game;
    engine::Ref<game::GameScreen> screen;
};

} // namespace test
