// The monsters with the shipped data: every type of the shipped manifest that the game plays creates its
// kind and finds every picture, effect and sound it names; the effects the monster states wait for end on
// their own; and a level is drawn with its monsters out of their spawners into the build's sheets.

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "DataTree.h"
#include "ShippedTree.h"
#include "engine/graphics/SoftRenderContext.h"
#include "engine/ui/ParticleSystem.h"
#include "game/creatures/GenericZoog.h"
#include "game/creatures/MonsterClasses.h"
#include "game/play/PlayController.h"
#include "game/world/GameScreen.h"
#include "game/world/GameTheme.h"
#include "game/world/ObjectFactory.h"

namespace {

using engine::Ref;

// Sets the shipped monster manifest and world theme against the real monster classes, with no play
// flow running. One test makes each manifest type through the object factory and walks its
// picture, one steps the particle effects until they end, and one loads meadow levels, brings out
// a monster per spawner and draws the screen. The theme, manifest, paths and log come from the
// base and are opened afresh for each test.
class ShippedMonsters : public ::testing::Test, protected test::ShippedWorld {
protected:
    void SetUp() override
    {
        // A fatal failure inside openWorld returns from that function alone; the wrapper makes
        // SetUp return as well. GoogleTest then skips the test body but still runs TearDown.
        ASSERT_NO_FATAL_FAILURE(openWorld(game::MonsterManifest::kPath));
    }

    void TearDown() override { closeTree(); }
};

TEST_F(ShippedMonsters, EveryPlayedTypeCreatesItsKindWithEveryNameItLooksUp)
{
    // The loop below goes from manifest to classes; this list is for the opposite check after it,
    // that each of these six classes has at least one type.
    const std::vector<std::string> kinds { "GenericZoog", "SimpleZoog", "ArmorZoog", "CloakZoog", "FireZoog",
        "BombShooterZoog" };
    std::vector<std::string> seen;
    Ref<game::GameScreen> screen = new game::GameScreen;
    Ref<game::PlayController> play = new game::PlayController(screen.get());
    play->setTheme(world.get());
    for (int32_t i = 0; i < manifest->getTypeCount(); ++i) {
        game::MonsterType* type = manifest->getType(i);
        SCOPED_TRACE(type->getName());
        // The Ref owns the new object, and zoog is a plain pointer into it, valid for this pass of
        // the loop. A class that is not a GenericZoog gives null and ends the whole test.
        Ref<game::GridObject> made = game::ObjectFactory::create(type->getAiClass(), play.get());
        auto* zoog = dynamic_cast<game::GenericZoog*>(made.get());
        ASSERT_NE(zoog, nullptr);
        // The cast also accepts subclasses, so the recorded name is what pins down the exact class
        // the manifest asked for.
        EXPECT_EQ(zoog->getClassRecord().name, type->getAiClass());
        seen.push_back(type->getAiClass());
        EXPECT_NE(world->getImage(type->getEditorImage()), nullptr) << type->getEditorImage();
        zoog->init(type, play.get());
        play->addObject(zoog);
        // The bomb shooter alone comes out without the spawner's swirl.
        EXPECT_EQ(zoog->getSpawnFx() != nullptr, type->getAiClass() != "BombShooterZoog");
        // Every image of the picture has its bitmap.
        std::vector<engine::Component*> open { zoog->data().root.get() };
        // Depth-first walk with an explicit stack: each popped component is checked as an image,
        // then its children are pushed if it is a container.
        int32_t images = 0;
        while (!open.empty()) {
            engine::Component* next = open.back();
            open.pop_back();
            if (auto* image = dynamic_cast<engine::Image*>(next)) {
                EXPECT_NE(image->getBitmap(), nullptr);
                ++images;
            }
            if (auto* container = dynamic_cast<engine::Container*>(next))
                for (size_t c = 0; c < container->getChildCount(); ++c)
                    open.push_back(container->getChild(c));
        }
        // Without a minimum, an empty picture would pass, as the bitmap check above would never
        // run.
        EXPECT_GE(images, 4);
    }
    for (const std::string& kind : kinds)
        EXPECT_NE(std::find(seen.begin(), seen.end(), kind), seen.end()) << kind << " has no shipped type";
    for (const char* name : { "iceCube", "genericZoogScaredEyesFwd", "zoogBomb", "bombShooterIceOver" })
        EXPECT_NE(world->getImage(name), nullptr) << name;
    for (const char* name : { "zoogSpawn", "zoogBombed", "zoogUnfreeze", "armorZoogZapped", "zoogNyaNya",
             "zoogZapped1", "zoogZapped3", "bombShooterOpen", "bombShoot", "bombExplode", "zapperStart", "zoogLaugh1", "zoogLaugh5" })
        EXPECT_NE(world->getSound(name), nullptr) << name;
    // The Ref takes over the new effect, so it is released once the comparison is done.
    for (const char* name : { "monsterSpawnFx", "monsterSpawnBurstFx", "genericZoogBlobTrail", "fireZoogBlobTrail",
             "genericZoogZappedFx", "frozenZoogBreakFreeFx", "zoogBombShoot", "bombFuse", "zoogBombExplode" })
        EXPECT_NE(Ref<engine::ParticleSystem>(world->createParticleEffect(name)), nullptr) << name;
    play->clearObjects();
    EXPECT_TRUE(app.takeLog().empty());
}

TEST_F(ShippedMonsters, TheEffectsTheStatesWaitForEndOnTheirOwn)
{
    for (const char* name : { "genericZoogZappedFx", "frozenZoogBreakFreeFx", "monsterSpawnBurstFx", "zoogBombShoot",
             "zoogBombExplode" }) {
        SCOPED_TRACE(name);
        Ref<engine::ParticleSystem> effect = world->createParticleEffect(name);
        ASSERT_NE(effect, nullptr);
        effect->start();
        engine::FrameEvent frame;
        frame.elapsed = 1.0f / 30.0f;
        float t = 0.0f;
        // Time is counted in steps of 1/30 s and stops at about 5 s, or 150 updates. An effect
        // done after 45 updates gives t near 1.5 and passes; one that never ends fails both checks
        // below.
        for (; t < 5.0f && !effect->isDone(); t += frame.elapsed)
            effect->update(frame);
        EXPECT_TRUE(effect->isDone());
        EXPECT_LT(t, 2.0f);
    }
}

TEST_F(ShippedMonsters, MeadowLevelsDrawWithTheirMonstersOut)
{
    for (const char* level : { "meadow02", "meadow08" }) {
        SCOPED_TRACE(level);
        Ref<game::GameScreen> screen = new game::GameScreen;
        ASSERT_TRUE(screen->loadLayout("res/screenLayouts/normalGameLayout.xml"));
        Ref<game::PlayController> play = new game::PlayController(screen.get());
        play->setTheme(world.get());
        // The level is loaded but never started, and the controller is not updated; the test
        // spawns the monsters and steps them and the screen itself.
        play->setMonsterManifest(manifest.get());
        ASSERT_TRUE(play->loadLevel(std::string("res/levels/") + level + ".xml"));
        const auto spawners = play->getMonsterSpawners();
        EXPECT_GE(spawners.size(), 2u);
        engine::FrameEvent frame;
        frame.elapsed = 1.0f / 30.0f;
        for (const auto& spawner : spawners) {
            auto* zoog = dynamic_cast<game::GenericZoog*>(play->spawnMonster(spawner.get()));
            ASSERT_NE(zoog, nullptr);
            // At most 60 steps of 1/30 s, so 2 s for each monster. They come out one after
            // another: those already out are no longer updated, while the screen keeps running.
            for (int i = 0; i < 60 && !zoog->isSpawned(); ++i) {
                zoog->update(frame);
                screen->update(frame);
            }
            EXPECT_TRUE(zoog->isSpawned());
        }
        screen->update(frame);
        // Checked before the sheet is drawn, so it covers loading, spawning and updating but not
        // the drawing.
        EXPECT_TRUE(app.takeLog().empty());
        Ref<engine::MemoryBitmap> out = test::drawSheet(paths, *screen, std::string(level) + "Monsters.png");
        // A monster at its spawner's cell is drawn over the floor there.
        const engine::Vec2 centre = play->getMaze()->cellToPixel(spawners.front()->getCell());
        const uint32_t pixel = test::pixelAt(*out, static_cast<int32_t>(centre.x), static_cast<int32_t>(centre.y));
        // The mask drops the top byte and keeps the colour: 0xFF000000 becomes 0 and fails, so the
        // pixel must be other than black.
        EXPECT_NE(pixel & 0xFFFFFF, 0u);
        // The theme outlives this pass, while the controller and screen are made anew for each
        // level, so the controller gives up its objects and the theme first.
        play->clearObjects();
        play->setTheme(nullptr);
    }
}

} // namespace
