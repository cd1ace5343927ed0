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

// Builds a monster type with a single move parameter set, a wander at the given rate. The rate is
// passed as text because the attribute set takes strings, as it would from a level file.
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

// The level file is well formed and lists one object, a warp hole, but no player spawner. The load
// has to report failure, log the reason and leave no object behind, the warp hole included.
TEST(LevelLoad, ALevelWithoutPlayerSpawnerFailsToLoad)
{
    test::PlayKit kit({ "+-+-+-+", "|. . .|", "+ + + +", "|. . .|", "+-+-+-+" });
    const std::string path = ::testing::TempDir() + "noPlayerLevel.xml";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before loadLevel reads it.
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
    // The hero's place comes from the maze text, so each maze handed in needs an H cell.
    explicit StartingLevel(const std::vector<std::string>& maze)
        : kit(maze)
    {
        kit.addPlayerSpawner(kit.cellOf('H'));
        kit.controller().buildStartScreens();
    }

    // Compares text by making a string first; comparing two char pointers would compare addresses.
    bool isIn(const char* state) { return std::string(kit.stateName()) == state; }

    test::PlayKit kit;
};

// Two spawners, one at A with a SimpleZoog and one at B with a FireZoog. The second monster may
// appear only after the first has come out, and once play begins the first has to leave its cell.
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
    // The Ref that typeOf returns is a temporary that lives to the end of this statement, so the
    // manifest has to hold the type itself from here on.
    manifest->addType(typeOf("Plain", "SimpleZoog", "0.5").get());
    manifest->addType(typeOf("Hot", "FireZoog", "0.5").get());
    kit.controller().setMonsterManifest(manifest.get());
    // A follower that nobody frees keeps the level open.
    Ref<test::StandInFollower> held = new test::StandInFollower(&kit.controller(), kit.log, "held", { 400, 400 });
    kit.controller().addObject(held.get());
    // Cells are written column first: 0,0 is the A of the maze and 4,0 the B. The spawners are
    // read from attributes, the way a level file gives them, and name their types in the manifest
    // set above.
    for (const auto& [cell, type] : { std::pair { "0,0", "Plain" }, std::pair { "4,0", "Hot" } }) {
        engine::AttributeSet attributes;
        attributes.setString("cellLoc", cell);
        attributes.setString("type", type);
        game::MonsterSpawner::readElement(kit.controller(), attributes);
    }
    ASSERT_EQ(kit.controller().getMonsterSpawners().size(), 2u);
    kit.controller().startLevel();
    const auto monsters = [&] { return kit.controller().getMonsters().size(); };
    // A result above 0 means that the monster was not there at once but came within the 3 s
    // allowed.
    EXPECT_GT(kit.runUntil([&] { return monsters() == 1; }, 3.0f), 0.0f);
    auto* first = dynamic_cast<game::GenericZoog*>(kit.controller().getMonsters().front().get());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getClassRecord().name, "SimpleZoog");
    EXPECT_FALSE(first->isSpawned()) << "the next spawner waits for this one";
    // The lower bound is the point here: more than half a second passes between the first monster
    // and the second, so the two spawners cannot have fired together.
    EXPECT_GT(kit.runUntil([&] { return monsters() == 2; }, 2.0f), 0.5f);
    EXPECT_TRUE(first->isSpawned());
    EXPECT_EQ(kit.controller().getMonsters().back()->getClassRecord().name, "FireZoog");
    EXPECT_GT(kit.runUntil([&] { return level.isIn("PlayingState"); }, 15.0f), 0.0f);
    // Three seconds of play give the wandering monster time to leave its cell; if it were still
    // held as during the start, it would stand on A.
    kit.run(3.0f);
    EXPECT_NE(first->getCell(), kit.cellOf('A')) << "the level start's pause ends with play";
}

// The boss level's flow: the bombed boss holds the level through its death, then it is clear.
struct BossLevel : StartingLevel {
    // The base class builds the kit first, then the type and the spawner are made by their member
    // initialisers, and only then does this body join them. The spawner's initialiser needs the
    // controller, so the kit has to come first.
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

    // Looks the boss up anew on each call. It gives null while no monster has been made, and also
    // when the first monster is of another class.
    GrandMasterZoog* boss()
    {
        const auto& monsters = kit.controller().getMonsters();
        return monsters.empty() ? nullptr : dynamic_cast<GrandMasterZoog*>(monsters.front().get());
    }

    Ref<game::MonsterType> type = typeOf("boss", "GrandMasterZoog", "6.0");
    Ref<game::MonsterSpawner> spawner = new game::MonsterSpawner(&kit.controller());
};

// Bombs the boss until its last hit, then follows the level from play through the boss's defeat to
// the clear state. The game is told of the clear once, and not before the defeat has run its time.
TEST(BossLevel, TheLevelIsClearOnceTheDefeatedBossIsFinished)
{
    BossLevel level;
    test::PlayKit& kit = level.kit;
    kit.controller().startLevel();
    ASSERT_GT(kit.runUntil([&] { return level.isIn("PlayingState"); }, 8.0f), 0.0f);
    GrandMasterZoog* boss = level.boss();
    ASSERT_NE(boss, nullptr);
    // Each round plays a little, checks that the level is still in play, and sets off one blast.
    // It then waits for the hit to be counted before the next round, so that no two blasts can
    // fall into one hit. The last round leaves the loop with the boss beaten.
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
    // The wait is measured from 0.05 s after the last counted hit, and has to lie between 5.1 and
    // 5.5 s. The 8 s limit leaves room, so a late clear shows up as a wrong time.
    const float cleared = kit.runUntil([&] { return level.isIn("LevelClearState"); }, 8.0f);
    EXPECT_NEAR(cleared, 5.3f, 0.2f);
    EXPECT_TRUE(boss->isDead());
    EXPECT_EQ(kit.game.count("levelClearPreNotify"), 1);
}

// The one follower is already freed when the level starts, so the level can clear with the boss
// unharmed.
TEST(BossLevel, FollowersThatClearTheLevelPassALivingBossBy)
{
    BossLevel level;
    test::PlayKit& kit = level.kit;
    Ref<test::StandInFollower> follower
        = new test::StandInFollower(&kit.controller(), kit.log, "freed", engine::Vec2 { 200, 200 });
    // Set before the follower joins the controller, so that no frame sees it as still to be freed.
    follower->freed = true;
    kit.controller().addObject(follower.get());
    kit.controller().startLevel();
    // Either state ends the wait, as the level may be clear before a check between frames finds it
    // in play.
    ASSERT_GT(kit.runUntil([&] { return level.isIn("PlayingState") || level.isIn("LevelClearState"); }, 8.0f), 0.0f);
    // At least 0, not above it: the level may already be clear when this wait begins.
    EXPECT_GE(kit.runUntil([&] { return level.isIn("LevelClearState"); }, 1.0f), 0.0f);
    ASSERT_NE(level.boss(), nullptr);
    EXPECT_FALSE(level.boss()->isDying());
}

// The pools of a level's effects are built in play, often in the frame that fires them: the level's load
// makes room for each effect of its theme and of the creatures' once, beside the two its start makes, so that
// no frame of its play meets fresh memory.
class LevelEffects : public ::testing::Test {
protected:
    // The members, paths and themes among them, are all built before this body runs, so effect()
    // can use the folder here. The files are written before any test loads the level.
    LevelEffects()
    {
        kit.app.setUseDiskFiles(true);
        // Nothing is written into the picture; opening the stream is enough to create the file.
        // Its name is the resource path of the effects with a 0 added.
        std::ofstream(m_folder + "roomSpark_2x2_0.png", std::ios::binary) << "";
        std::ofstream(m_level, std::ios::binary)
            << "<level name=\"t\"><maze gridSize=\"3,1\" cellSize=\"47\"/><objectList>"
               "<playerSpawner cellLoc=\"1,0\"/></objectList></level>";
        m_creatures->addParticleEffect("trail", effect("roomTrail", 100));
        kit.controller().setCreatureTheme(m_creatures.get());
        m_world->addParticleEffect("burst", effect("roomBurst", 2000));
        m_world->addParticleEffect("themeFx", effect("roomGlow", 200));
        kit.controller().setTheme(m_world.get());
    }

    // The pools are reached through static functions and shared with other tests, so each held
    // cell goes back to the pool it came from.
    ~LevelEffects() override
    {
        for (const auto& [pool, cell] : m_held)
            pool->give(cell);
    }

    // One stream at the rate over lives of 1 s: a pool of one and a half times the rate, and one.
    std::string effect(const std::string& name, int rate)
    {
        // For example, a rate of 200 gives 200 * 1.5 + 1 = 301 cells.
        const std::string path = m_folder + name + ".xml";
        std::ofstream(path, std::ios::binary)
            << "<particleSystem><particleStream emitRate=\"" << rate << "\"><resource path=\"" << m_folder
            << "roomSpark_2x2_\"/></particleStream></particleSystem>";
        return path;
    }

    // What earlier tests left free is held, so that only the level's room is free.
    void holdFreeCells()
    {
        for (engine::CellPool* pool : pools())
            while (pool->freeCells() > 0)
                m_held.emplace_back(pool, pool->take(1));
    }

    static std::vector<engine::CellPool*> pools()
    {
        return { &engine::ParticleStream::particleCells(), &engine::ParticleStream::stillPictureCells() };
    }

    static size_t cellsMade()
    {
        // Counts the cells of both pools whether free or taken, so an unchanged sum across play
        // shows that neither pool grew.
        size_t cells = 0;
        for (engine::CellPool* pool : pools())
            cells += pool->cellCount();
        return cells;
    }

    bool loadLevel() { return kit.controller().loadLevel(m_level); }

    StartingLevel level { { "+-+-+-+", "|. H .|", "+-+-+-+" } };
    // Refers into the level, which therefore has to be declared first.
    test::PlayKit& kit = level.kit;

private:
    const std::string m_folder = ::testing::TempDir();
    // Built from the folder, so it has to stay declared after it.
    const std::string m_level = m_folder + "roomLevel.xml";
    Ref<game::GameTheme> m_creatures = new game::GameTheme;
    Ref<game::GameTheme> m_world = new game::GameTheme;
    std::vector<std::pair<engine::CellPool*, void*>> m_held;
};

TEST_F(LevelEffects, TheLoadMakesRoomForTheLevelsAndTheCreaturesEffectsBesideTheStartsOwn)
{
    // Has to come before the load: cells left free by earlier tests would otherwise count as room
    // made by it.
    holdFreeCells();
    ASSERT_TRUE(loadLevel());
    // The burst at 2000 needs 3001, the glow at 200 needs 301 and the trail at 100 needs 151. The
    // last 301 is for the glow that the level's start builds itself, 3754 in all.
    const size_t room = 3001 + 301 + 151 + 301;
    for (engine::CellPool* pool : pools())
        EXPECT_GE(pool->freeCells(), room);
}

// Notes the cell count after the load, plays the start and half a second more, and expects the
// same count.
TEST_F(LevelEffects, NoFrameOfTheLevelsPlayMakesCells)
{
    holdFreeCells();
    ASSERT_TRUE(loadLevel());
    const size_t made = cellsMade();
    const size_t room = engine::ParticleStream::particleCells().freeCells();
    // The level's first play frame starts it, with its glow built in the room.
    kit.controller().startLevel();
    // Written as a sum because the counts are unsigned: room - 301 would wrap round to a huge
    // number if the room were smaller than that.
    EXPECT_LE(engine::ParticleStream::particleCells().freeCells() + 301, room);
    EXPECT_GT(kit.runUntil([&] { return level.isIn("PlayingState"); }, 8.0f), 0.0f);
    kit.run(0.5f);
    // Equal counts mean that the start and the play were served from the cells the load had made.
    EXPECT_EQ(cellsMade(), made);
    for (engine::CellPool* pool : pools())
        EXPECT_GE(pool->freeCells(), 3001u + 301u + 151u) << "room for every effect once beside the start's";
}

} // namespace
