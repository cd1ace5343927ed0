#pragma once
// The unpacked data tree as the data tests read it: the app reads its files from disk, the screen layout
// loader and the level files' object readers are installed and the themes' sounds load into a sound system on
// the offline mixer.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DataTree.h"
#include "engine/audio/SimpleSoundDX.h"
#include "engine/audio/SoundDevice.h"
#include "engine/core/Ref.h"
#include "engine/ui/ScreenLayoutLoader.h"
#include "game/creatures/MonsterClasses.h"
#include "game/creatures/MonsterManifest.h"
#include "game/world/GameTheme.h"
#include "game/world/GridObjectReaders.h"
#include "support/FakeApp.h"

namespace test {

// A fixture's second base: `openTree` in its SetUp (under ASSERT_NO_FATAL_FAILURE), `closeTree` in its
// TearDown.
class ShippedTree {
protected:
    // `probe` is a file the test needs; without it the tree was not built with the tests.
    void openTree(const std::string& probe)
    {
        ASSERT_TRUE(std::filesystem::exists(paths.tree / probe)) << "the data tree is built with the tests";
        app.setBaseDirectory(paths.tree.string() + "/");
        app.setUseDiskFiles(true);
        engine::ScreenLayoutLoader::install();
        // The level files' objects are read as the game reads them.
        game::registerGridObjectReaders();
        openSound();
    }

    void openSound()
    {
        sound.reset(engine::createSimpleSoundDX(nullptr, os::SoundDevice::createOffline()));
        ASSERT_NE(sound, nullptr);
    }

    void closeTree() { engine::ScreenLayoutLoader::install(); }

    void expectNothingLogged(const std::string& what)
    {
        const std::vector<std::string> lines = app.takeLog();
        EXPECT_TRUE(lines.empty()) << what << " logged:\n" << joined(lines);
    }

    const DataPaths paths;
    FakeApp app;
    std::unique_ptr<engine::SimpleSoundDX> sound;
};

// The tree with the meadow world as the game loads it (the base theme its parent), the creature theme and
// the monster manifest the levels name their monsters' types from.
class ShippedWorld : public ShippedTree {
protected:
    void openWorld(const std::string& probe)
    {
        ASSERT_NO_FATAL_FAILURE(openTree(probe));
        base->load("res/Themes/baseTheme.xml");
        world->load("res/Themes/meadowTheme.xml");
        world->setParent(base.get());
        creatures->load("res/Themes/wimbitTheme.xml");
        ASSERT_TRUE(manifest->load(game::MonsterManifest::kPath, game::monsterClassLookup()));
        app.takeLog();
    }

    engine::Ref<game::Theme> base = new game::Theme;
    engine::Ref<game::GameTheme> world = new game::GameTheme;
    engine::Ref<game::Theme> creatures = new game::Theme;
    engine::Ref<game::MonsterManifest> manifest = new game::MonsterManifest;
};

} // namespace test
