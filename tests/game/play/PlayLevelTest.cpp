// Levels the controller loads and plays from their start: a level without a player spawner does not load,
// the monsters come out of their spawners one after another, and the boss holds its level open until it is
// finished.

#include <gtest/gtest.h>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/ui/CellPool.h"
#include "engine/ui/ParticleSystem.h"
#include "game/creatures/GenericZoog.h"
#include "game/creatures/GrandMasterZoog.h"
#include "game/creatures/MonsterManifest.h"
#include "game/world/GameTheme.h"
#include "game/world/MonsterSpawner.h"
#include "support/PlayKit.h"

namespace {

using engine::Ref;
using game::GrandMasterZoog;

Ref<game::MonsterType> typeOf(const std::string& name, const std::string& aiClass, const char* rate)
{
    Ref<game::MonsterType> type = new game::MonsterType;
    type->setName(name);
    type->setAiClass(aiClass);
    engine::AttributeSet wander;
    wander.setString("type", "Wander");
    wander.setString("rate", rate);
    type->addMoveParams(new game::MonsterParamSet(wander));
    return type;
}

TEST(LevelLoad, ALevelWithoutPlayerSpawnerFailsToLoad)
{
    test::PlayKit kit({ "+-+-+-+", "|. . .|", "+ + + +", "|. . .|", "+-+-+-+" });
    const std::string path = ::testing::TempDir() + "noPlayerLevel.xml";
    std::ofstream(path, std::ios::binary)
        << "<level name=\"t\"><maze gridSize=\"3,2\" cellSize=\"47\"/><objectList><warpHole cellLoc=\"1,1\"/>"
           "</objectList></level>";
    kit.app.setUseDiskFiles(true);
    EXPECT_FALSE(kit.controller().loadLevel(path));
    EXPECT_TRUE(kit.app.logContains("has no player spawner"));
    EXPECT_TRUE(kit.controller().getObjects().empty());
}

// A play kit whose hero starts on the H cell, with its start screens built.
struct StartingLevel {
    explicit StartingLevel(const std::vector<std::string>& maze)
        : kit(maze)
    {
        kit.addPlayerSpawner(kit.cellOf('H'));
        kit.controller().buildStartScreens();
    }

    bool isIn(const char* state) { return std::string(kit.stateName()) == state; }

    test::PlayKit kit;
};

TEST(LevelStart, MakesEachMonsterByItsClassOneAfterAnother)
{
    StartingLevel level({
        "+-+-+-+-+-+",
        "|A . . . B|",
        "+ + + + + +",
        "|. . . . .|",
        "+ + + + + +",
        "|. . H . .|",
        "+-+-+-+-+-+",
    });
    test::PlayKit& kit = level.kit;
    Ref<game::MonsterManifest> manifest = new game::MonsterManifest;
    manifest->addType(typeOf("Plain", "SimpleZoog", "0.5").get());
    manifest->addType(typeOf("Hot", "FireZoog", "0.5").get());
    kit.controller().setMonsterManifest(manifest.get());
    // A follower that nobody frees keeps the level open.
    Ref<test::StandInFollower> held = new test::StandInFollower(&kit.controller(), kit.log, "held", { 400, 400 });
    kit.controller().addObject(held.get());
    for (const auto& [cell, type] : { std::pair { "0,0", "Plain" }, std::pair { "4,0", "Hot" } }) {
        engine::AttributeSet attributes;
        attributes.setString("cellLoc", cell);
        attributes.setString("type", type);
        game::MonsterSpawner::readElement(kit.controller(), attributes);
    }
    ASSERT_EQ(kit.controller().getMonsterSpawners().size(), 2u);
    kit.controller().startLevel();
    const auto monsters = [&] { return kit.controller().getMonsters().size(); };
    EXPECT_GT(kit.runUntil([&] { return monsters() == 1; }, 3.0f), 0.0f);
    auto* first = dynamic_cast<game::GenericZoog*>(kit.controller().getMonsters().front().get());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getClassRecord().name, "SimpleZoog");
    EXPECT_FALSE(first->isSpawned()) << "the next spawner waits for this one";
    EXPECT_GT(kit.runUntil([&] { return monsters() == 2; }, 2.0f), 0.5f);
    EXPECT_TRUE(first->isSpawned());
    EXPECT_EQ(kit.controller().getMonsters().back()->getClassRecord().name, "FireZoog");
    EXPECT_GT(kit.runUntil([&] { return level.isIn("PlayingState"); }, 15.0f), 0.0f);
    kit.run(3.0f);
    EXPECT_NE(first->getCell(), kit.cellOf('A')) << "the level start's pause ends with play";
}

// The boss level's flow: the bombed boss holds the level through its death, then it is clear.
struct BossLevel : StartingLevel {
    BossLevel()
        : StartingLevel({
            "+-+-+-+-+-+-+-+",
            "|H . . . . . .|",
            "+ + + + + + + +",
            "|. . . . . . .|",
            "+ + + + + + + +",
            "|. . . . . . B|",
            "+-+-+-+-+-+-+-+",
        })
    {
        spawner->setMonsterType(type.get());
        kit.controller().addObject(spawner.get());
        spawner->setCell(kit.cellOf('B'));
    }

    GrandMasterZoog* boss()
    {
        const auto& monsters = kit.controller().getMonsters();
        return monsters.empty() ? nullptr : dynamic_cast<GrandMasterZoog*>(monsters.front().get());
    }

    Ref<game::MonsterType> type = typeOf("boss", "GrandMasterZoog", "6.0");
    Ref<game::MonsterSpawner> spawner = new game::MonsterSpawner(&kit.controller());
};

TEST(BossLevel, TheLevelIsClearOnceTheDefeatedBossIsFinished)
{
    BossLevel level;
    test::PlayKit& kit = level.kit;
    kit.controller().startLevel();
    ASSERT_GT(kit.runUntil([&] { return level.isIn("PlayingState"); }, 8.0f), 0.0f);
    GrandMasterZoog* boss = level.boss();
    ASSERT_NE(boss, nullptr);
    for (int32_t hit = 0; hit < GrandMasterZoog::kHitsToKill; ++hit) {
        SCOPED_TRACE(hit);
        kit.run(0.1f);
        EXPECT_TRUE(level.isIn("PlayingState"));
        boss->blast();
        ASSERT_GE(kit.runUntil([&] { return boss->getHits() == hit + 1; }, 3.0f), 0.0f);
    }
    kit.run(0.05f);
    EXPECT_TRUE(level.isIn("BossDefeatedState"));
    EXPECT_EQ(kit.game.count("levelClearPreNotify"), 0);
    const float cleared = kit.runUntil([&] { return level.isIn("LevelClearState"); }, 8.0f);
    EXPECT_NEAR(cleared, 5.3f, 0.2f);
    EXPECT_TRUE(boss->isDead());
    EXPECT_EQ(kit.game.count("levelClearPreNotify"), 1);
}

TEST(BossLevel, FollowersThatClearTheLevelPassALivingBossBy)
{
    BossLevel level;
    test::PlayKit& kit = level.kit;
    Ref<test::StandInFollower> follower
        = new test::StandInFollower(&kit.controller(), kit.log, "freed", engine::Vec2 { 200, 200 });
    follower->freed = true;
    kit.controller().addObject(follower.get());
    kit.controller().startLevel();
    ASSERT_GT(kit.runUntil([&] { return level.isIn("PlayingState") || level.isIn("LevelClearState"); }, 8.0f), 0.0f);
    EXPECT_GE(kit.runUntil([&] { return level.isIn("LevelClearState"); }, 1.0f), 0.0f);
    ASSERT_NE(level.boss(), nullptr);
    EXPECT_FALSE(level.boss()->isDying());
}


// The pools of a level's effects are built in play, often in the frame that fires them: the level's start
// makes room for each of its themes' effects, so that those frames meet no fresh memory.
TEST(LevelStart, MakesRoomForEachEffectOfItsThemes)
{
    StartingLevel level({ "+-+-+-+", "|. H .|", "+-+-+-+" });
    test::PlayKit& kit = level.kit;
    const std::string folder = ::testing::TempDir();
    std::ofstream(folder + "roomSpark_2x2_0.png", std::ios::binary) << "";
    const std::string effect = folder + "roomBurst.xml";
    std::ofstream(effect, std::ios::binary)
        << "<particleSystem><particleStream emitRate=\"2000\"><resource path=\"" << folder
        << "roomSpark_2x2_\"/></particleStream></particleSystem>";
    kit.app.setUseDiskFiles(true);
    Ref<game::GameTheme> theme = new game::GameTheme;
    theme->addParticleEffect("burst", effect);
    ASSERT_NE(theme->getParticleEffectDef("burst"), nullptr);
    kit.controller().setTheme(theme.get());
    // What earlier tests left free is held, so that only the start's room is free.
    std::vector<std::pair<engine::CellPool*, void*>> held;
    for (engine::CellPool* pool :
        { &engine::ParticleStream::particleCells(), &engine::ParticleStream::stillPictureCells() })
        while (pool->freeCells() > 0)
            held.emplace_back(pool, pool->take(1));
    kit.controller().startLevel();
    EXPECT_GE(engine::ParticleStream::particleCells().freeCells(), 3001u);
    EXPECT_GE(engine::ParticleStream::stillPictureCells().freeCells(), 3001u);
    for (const auto& [pool, cell] : held)
        pool->give(cell);
}

} // namespace
