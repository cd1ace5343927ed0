#pragma once
// A shipped level in a played room as the game shows it (base and meadow themes, the shipped monster
// manifest, the game layout): loaded without a log line, its monsters brought out of their spawners, drawn
// into the build's sheets, and the cells that the hero can walk to from its start.

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/SimpleSoundDX.h"
#include "engine/graphics/SoftRenderContext.h"
#include "engine/audio/SoundDevice.h"
#include "engine/ui/ScreenLayoutLoader.h"
#include "game/creatures/GenericZoog.h"
#include "game/creatures/MonsterClasses.h"
#include "game/data/DataTree.h"
#include "game/world/GameScreen.h"
#include "game/world/GameTheme.h"
#include "game/world/MonsterSource.h"
#include "support/FakeApp.h"
#include "support/PlayRoom.h"

namespace test {

class ShippedLevel {
public:
    ShippedLevel()
    {
        app.setBaseDirectory(paths.tree.string() + "/");
        app.setUseDiskFiles(true);
        engine::ScreenLayoutLoader::install();
        sound.reset(engine::createSimpleSoundDX(nullptr, os::SoundDevice::createOffline()));
        base->load("res/Themes/baseTheme.xml");
        world->load("res/Themes/meadowTheme.xml");
        world->setParent(base.get());
        manifest->load(game::MonsterManifest::kPath, game::monsterClassLookup());
        app.takeLog();
    }

    ~ShippedLevel()
    {
        if (play)
            play->clearObjects();
        engine::ScreenLayoutLoader::install();
    }

    // Loads the level and brings every monster out; false when the level does not load.
    bool load(const std::string& name)
    {
        screen = new game::GameScreen;
        if (!screen->loadLayout("res/screenLayouts/normalGameLayout.xml"))
            return false;
        play = new PlayRoom({ "+-+", "|.|", "+-+" }, screen.get());
        play->setTheme(world.get());
        play->setMonsterManifest(manifest.get());
        if (!play->loadFromFile("res/levels/" + name + ".xml") || !play->getPlayer())
            return false;
        screen->renderMaze(&play->getDecos());
        engine::FrameEvent frame;
        frame.elapsed = 1.0f / 30.0f;
        for (const auto& spawner : play->objectsOf<game::MonsterSource>()) {
            auto* zoog = dynamic_cast<game::GenericZoog*>(play->spawnMonster(spawner.get()));
            EXPECT_NE(zoog, nullptr) << "a spawner of " << name << " made no monster";
            for (int i = 0; zoog && i < 60 && !zoog->isSpawned(); ++i) {
                zoog->update(frame);
                screen->update(frame);
            }
        }
        screen->update(frame);
        return true;
    }

    // Draws the screen into data/sheets/NAME.png.
    engine::Ref<engine::MemoryBitmap> draw(const std::string& name)
    {
        engine::Ref<engine::MemoryBitmap> out = new engine::MemoryBitmap;
        out->allocate(640, 480);
        engine::Ref<engine::SoftRenderContext> context = new engine::SoftRenderContext(out.get());
        screen->draw(*context);
        std::filesystem::create_directories(paths.data / "sheets");
        const std::filesystem::path png = paths.data / "sheets" / (name + ".png");
        writePng(png, *out);
        std::cout << "[ picture  ] " << png.string() << "\n";
        return out;
    }

    // Every cell the hero can walk to from its start cell.
    std::set<std::pair<int32_t, int32_t>> walkable() const
    {
        const game::Maze& maze = *play->getMaze();
        std::vector<engine::Point> open;
        for (int32_t x = 0; x < maze.getWidth(); ++x)
            for (int32_t y = 0; y < maze.getHeight(); ++y)
                if (maze.testCellFlag(engine::Point { x, y }, game::CellFlag::HeroStart))
                    open.push_back(engine::Point { x, y });
        std::set<std::pair<int32_t, int32_t>> seen;
        for (const engine::Point& p : open)
            seen.insert({ p.x, p.y });
        while (!open.empty()) {
            const engine::Point at = open.back();
            open.pop_back();
            const engine::Point steps[] = { { at.x, at.y - 1 }, { at.x + 1, at.y }, { at.x, at.y + 1 }, { at.x - 1, at.y } };
            for (const engine::Point& next : steps)
                if (maze.isInside(next) && maze.isPassable(at, next) && seen.insert({ next.x, next.y }).second)
                    open.push_back(next);
        }
        return seen;
    }

    DataPaths paths;
    FakeApp app;
    std::unique_ptr<engine::SimpleSoundDX> sound;
    engine::Ref<game::Theme> base = new game::Theme;
    engine::Ref<game::GameTheme> world = new game::GameTheme;
    engine::Ref<game::MonsterManifest> manifest = new game::MonsterManifest;
    engine::Ref<game::GameScreen> screen;
    engine::Ref<PlayRoom> play;
};

} // namespace test
