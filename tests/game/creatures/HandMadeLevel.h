/*
 * Loads the shipped resources from disk into a fake app and reports what is wrong with them as
 * test failures, for one monster type or for a whole level. ShippedKind does its work in its
 * constructor, and the test then reads its fields and calls expectNames on the same theme. The
 * level check is one run in a fixed order: themes, manifest and layout, then the level, paths,
 * spawning, two stretches of frames, the caller's check, the log and the picture. Both point the
 * app at the data directory before loading, since the resource names are relative.
 */
#pragma once
// The monster kinds with the shipped data. A shipped type validates and creates its kind, and the base
// theme holds every name the kind looks up. A hand-made level, played in the meadow theme, loads without a
// log line, every cage and every home is reachable from the hero's start, each colour of cage has its
// home, every monster comes out of its spawner and plays a few seconds, and the level is drawn into the
// build's sheets.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <iostream>
#include <memory>
#include <set>
#include <string>

#include "engine/audio/SimpleSoundDX.h"
#include "engine/graphics/MemoryBitmap.h"
#include "engine/graphics/SoftRenderContext.h"
#include "engine/audio/SoundDevice.h"
#include "engine/ui/ParticleSystem.h"
#include "engine/ui/ScreenLayoutLoader.h"
#include "game/creatures/GenericZoog.h"
#include "game/creatures/MonsterClasses.h"
#include "game/creatures/PathFinder.h"
#include "game/data/DataTree.h"
#include "game/world/CageSpawner.h"
#include "game/world/GameScreen.h"
#include "game/world/GameTheme.h"
#include "game/world/MonsterSource.h"
#include "game/world/ObjectFactory.h"
#include "game/world/WimbitHome.h"
#include "support/FakeApp.h"
#include "support/PlayRoom.h"

namespace test {

// The shipped manifest's type of that name, read as the game reads it, and its kind made by the factory;
// the theme's names of the kind are checked against the base theme.
struct ShippedKind {
    // A constructor cannot hold fatal assertions, so failures are recorded and the object may be
    // left half filled. Tests must check type for null before using it.
    explicit ShippedKind(const std::string& typeName)
    {
        const DataPaths paths;
        app.setBaseDirectory(paths.tree.string() + "/");
        app.setUseDiskFiles(true);
        // The offline device lets the theme's sounds be looked up without sound hardware.
        sound.reset(engine::createSimpleSoundDX(nullptr, os::SoundDevice::createOffline()));
        theme->load("res/Themes/baseTheme.xml");
        play->setTheme(theme.get());
        EXPECT_TRUE(manifest->load(game::MonsterManifest::kPath, game::monsterClassLookup()));
        // The manifest holds other types too; only log lines that name this one count against it.
        for (const std::string& line : app.takeLog())
            EXPECT_EQ(line.find(typeName), std::string::npos) << line;
        type = manifest->findType(typeName);
        // Returning here leaves made empty as well, since there is no class name to create from.
        if (!type) {
            ADD_FAILURE() << "no shipped type " << typeName;
            return;
        }
        EXPECT_NE(theme->getImage(type->getEditorImage()), nullptr) << type->getEditorImage();
        // Each move set of the type must give its own pace.
        for (int32_t i = 0; i < type->getMoveParamCount(); ++i)
            EXPECT_TRUE(type->getMoveParams(i)->getAttributes().contains("rate")) << i;
        made = game::ObjectFactory::create(type->getAiClass(), play.get());
    }

    void expectNames(std::initializer_list<const char*> images, std::initializer_list<const char*> sounds,
        std::initializer_list<const char*> effects) const
    {
        for (const char* name : images)
            EXPECT_NE(theme->getImage(name), nullptr) << name;
        for (const char* name : sounds)
            EXPECT_NE(theme->getSound(name), nullptr) << name;
        // Each effect is created for the question alone, and the Ref takes hold of it so that it
        // is released again.
        for (const char* name : effects)
            EXPECT_NE(engine::Ref<engine::ParticleSystem>(theme->createParticleEffect(name)), nullptr) << name;
    }

    // Members are built in this order and destroyed in reverse, so the app is there before
    // everything else and outlives it. The screen must also come before the room, which is given a
    // pointer to it.
    FakeApp app;
    std::unique_ptr<engine::SimpleSoundDX> sound;
    engine::Ref<game::Theme> theme = new game::Theme;
    engine::Ref<game::GameScreen> screen = new game::GameScreen;
    engine::Ref<PlayRoom> play = new PlayRoom({ "+-+", "|.|", "+-+" }, screen.get());
    engine::Ref<game::MonsterManifest> manifest = new game::MonsterManifest;
    // Points to a type found in the manifest, which is a member too and so stays alive as long as
    // this pointer.
    game::MonsterType* type = nullptr;
    engine::Ref<game::GridObject> made;
};

// Called for every monster after its few seconds of play.
using MonsterCheck = std::function<void(game::GenericZoog& monster, const engine::Point& spawnCell)>;

// Returns nothing so that fatal assertions can be used. A failed one ends this function, and the
// later steps, the picture among them, are then skipped.
inline void playHandMadeLevel(FakeApp& app, const std::string& level, const std::string& kind, size_t minKind,
    const MonsterCheck& check)
{
    const DataPaths paths;
    app.setBaseDirectory(paths.tree.string() + "/");
    app.setUseDiskFiles(true);
    engine::ScreenLayoutLoader::install();
    engine::Ref<game::Theme> base = new game::Theme;
    engine::Ref<game::GameTheme> world = new game::GameTheme;
    base->load("res/Themes/baseTheme.xml");
    world->load("res/Themes/meadowTheme.xml");
    // The room is given the meadow theme alone, and this link lets it find the names that are held
    // in the base theme.
    world->setParent(base.get());
    engine::Ref<game::MonsterManifest> manifest = new game::MonsterManifest;
    ASSERT_TRUE(manifest->load(game::MonsterManifest::kPath, game::monsterClassLookup()));
    // Drops what loading the themes and the manifest logged, so the check at the end covers the
    // layout, the level and the play.
    app.takeLog();

    engine::Ref<game::GameScreen> screen = new game::GameScreen;
    ASSERT_TRUE(screen->loadLayout("res/screenLayouts/normalGameLayout.xml"));
    engine::Ref<PlayRoom> play = new PlayRoom({ "+-+", "|.|", "+-+" }, screen.get());
    // Theme and manifest are set before the level is read, so that they are in place while its
    // objects are made.
    play->setTheme(world.get());
    play->setMonsterManifest(manifest.get());
    ASSERT_TRUE(play->loadFromFile("res/levels/" + level + ".xml"));
    screen->renderMaze(&play->getDecos());
    EXPECT_EQ(play->getMaze()->getWidth(), 11);
    EXPECT_EQ(play->getMaze()->getHeight(), 10);
    ASSERT_NE(play->getPlayer(), nullptr);

    game::PathFinder finder;
    // The finder must be sized to this maze before the first search. A null path means that the
    // cell cannot be reached.
    finder.resizeToMaze(*play->getMaze());
    const engine::Point start = play->getPlayer()->getCell();
    std::set<game::FollowerColor> cageColours;
    std::set<game::FollowerColor> homeColours;
    for (const auto& cage : play->objectsOf<game::CageSpawner>()) {
        cageColours.insert(cage->getColor());
        EXPECT_NE(finder.findPath(start, cage->getCell()), nullptr) << "cage " << cage->getCell().x << "," << cage->getCell().y;
        EXPECT_TRUE(play->getMaze()->isSpawnCell(cage->getCell()));
    }
    for (const auto& object : play->objectsOf<game::Home>()) {
        auto* home = dynamic_cast<game::WimbitHome*>(object.get());
        ASSERT_NE(home, nullptr);
        homeColours.insert(home->getColor());
        EXPECT_NE(finder.findPath(start, home->getCell()), nullptr) << "home " << home->getCell().x << "," << home->getCell().y;
        // The way back is searched separately, because a path in one direction does not prove one
        // in the other.
        EXPECT_NE(finder.findPath(home->getCell(), start), nullptr) << "back from home " << home->getCell().x;
    }
    EXPECT_GE(cageColours.size(), 3u);
    // Sets drop repeats, so several cages of one colour count once. Equality works both ways: a
    // home without a cage fails as well as a cage without a home.
    EXPECT_EQ(cageColours, homeColours);

    size_t ofKind = 0;
    // Keeps each monster together with its spawner's cell, so the check can tell whether it has
    // moved. The Ref keeps the monster alive even if the room lets go of it.
    std::vector<std::pair<engine::Ref<game::GenericZoog>, engine::Point>> monsters;
    for (const auto& spawner : play->objectsOf<game::MonsterSource>()) {
        auto* zoog = dynamic_cast<game::GenericZoog*>(play->spawnMonster(spawner.get()));
        ASSERT_NE(zoog, nullptr);
        ofKind += zoog->getClassRecord().name == kind ? 1 : 0;
        monsters.emplace_back(zoog, spawner->getCell());
    }
    EXPECT_GE(ofKind, minKind) << kind;
    // With two of the asked kind, for example, there must be at least four monsters.
    EXPECT_GE(monsters.size(), ofKind + 2) << "a few plain monsters as well";
    // Out of their spawners standing, as at a level's start, then set going.
    engine::FrameEvent frame;
    frame.elapsed = 1.0f / 30.0f;
    // 60 frames of 1/30 s are two seconds for coming out.
    for (int i = 0; i < 60; ++i) {
        play->updateObjects(frame);
        screen->update(frame);
    }
    for (auto& [zoog, cell] : monsters)
        zoog->resumeMovement();
    // 150 frames are five seconds of walking, the time the callers' checks count on.
    for (int i = 0; i < 150; ++i) {
        play->updateObjects(frame);
        screen->update(frame);
    }
    for (auto& [zoog, cell] : monsters) {
        SCOPED_TRACE(zoog->getClassRecord().name);
        EXPECT_TRUE(zoog->isSpawned());
        check(*zoog, cell);
    }
    // Taken before drawing, so messages from the drawing itself are not counted.
    const std::vector<std::string> lines = app.takeLog();
    for (const std::string& line : lines)
        ADD_FAILURE() << "logged: " << line;

    engine::Ref<engine::MemoryBitmap> out = new engine::MemoryBitmap;
    // The picture is made even when earlier non-fatal checks failed, which helps to see what went
    // wrong.
    out->allocate(640, 480);
    engine::Ref<engine::SoftRenderContext> context = new engine::SoftRenderContext(out.get());
    screen->draw(*context);
    std::filesystem::create_directories(paths.data / "sheets");
    const std::filesystem::path png = paths.data / "sheets" / (level + ".png");
    writePng(png, *out);
    std::cout << "[ picture  ] " << png.string() << "\n";
    // Empties the room and takes its theme away while both are still alive.
    play->clearObjects();
    play->setTheme(nullptr);
    engine::ScreenLayoutLoader::install();
}

} // namespace test
