// The boss: its reactions in each state, six bombs to defeat it, its death and the level that it holds open
// until then, its faster walk after each hit and its picture of parts.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ShippedLevel.h"
#include "StateMatrix.h"
#include "ZoogKit.h"
#include "game/creatures/GrandMasterZoog.h"
#include "game/play/PlayStates.h"
#include "game/world/MonsterSpawner.h"
#include "support/PlayKit.h"

namespace {

using engine::Ref;
using game::GrandMasterZoog;
using game::ZoogState;

class GrandMasterZoogTest : public test::ZoogKit {
protected:
    GrandMasterZoog* makeBoss(const char* rate = "0.6")
    {
        return dynamic_cast<GrandMasterZoog*>(make("GrandMasterZoog", moveSet("Wander", rate)));
    }

    GrandMasterZoog* boss() { return static_cast<GrandMasterZoog*>(zoog.get()); }

    float secondsPerCell()
    {
        auto* move = dynamic_cast<game::ZoogMoveState*>(data().moveState.get());
        return move && move->getMover() ? move->getMover()->getSecondsPerCell() : -1.0f;
    }
};

enum class Start { Spawn, Move, Flee, Zapped, Hurt, Iced, Dying };
using test::Act;

TEST_F(GrandMasterZoogTest, ZapBlastAndFreezeFollowTheStateMatrix)
{
    const test::MatrixCase<Start> cases[] = {
        { Start::Spawn, Act::Zap, Start::Spawn }, { Start::Spawn, Act::Blast, Start::Spawn },
        { Start::Spawn, Act::Freeze, Start::Spawn }, { Start::Move, Act::Zap, Start::Zapped },
        { Start::Move, Act::Blast, Start::Hurt }, { Start::Move, Act::Freeze, Start::Iced },
        { Start::Flee, Act::Zap, Start::Zapped }, { Start::Flee, Act::Blast, Start::Hurt },
        { Start::Flee, Act::Freeze, Start::Iced }, { Start::Zapped, Act::Blast, Start::Zapped },
        { Start::Hurt, Act::Zap, Start::Hurt }, { Start::Hurt, Act::Blast, Start::Hurt },
        { Start::Hurt, Act::Freeze, Start::Hurt }, { Start::Iced, Act::Zap, Start::Zapped },
        { Start::Iced, Act::Blast, Start::Iced }, { Start::Dying, Act::Zap, Start::Dying },
        { Start::Dying, Act::Blast, Start::Dying }, { Start::Dying, Act::Freeze, Start::Dying },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test::caseName(test));
        ASSERT_NE(makeBoss(), nullptr);
        game::ZoogData& d = data();
        if (test.start != Start::Spawn) {
            ASSERT_GE(runUntilIn(d.moveState, 1.0f), 0.0f);
            if (test.start == Start::Flee)
                zoog->onZapper(true);
            else if (test.start == Start::Zapped)
                zoog->zap();
            else if (test.start == Start::Hurt)
                zoog->blast();
            else if (test.start == Start::Iced)
                zoog->freeze();
            for (int hit = 0; test.start == Start::Dying && hit < GrandMasterZoog::kHitsToKill; ++hit) {
                zoog->blast();
                ASSERT_GE(runUntil([&] { return zoog->currentState() != d.bombedState.get(); }, 3.0f), 0.0f);
            }
        }
        ZoogState* before = zoog->currentState();
        test::actOn(*zoog, test.act);
        const Ref<ZoogState> expected[] = { d.spawnState, d.moveState, d.fleeState, d.zappedState, d.bombedState,
            d.icedState };
        if (test.expected == Start::Dying) {
            EXPECT_EQ(zoog->currentState(), before) << "the death plays on";
            EXPECT_TRUE(boss()->isDying());
        } else {
            EXPECT_EQ(zoog->currentState(), expected[static_cast<int>(test.expected)].get());
        }
        EXPECT_EQ(zoog->canCatchFollowers(), test.expected == Start::Move);
        play->clearObjects();
    }
}

TEST_F(GrandMasterZoogTest, SixBombsDefeatItAndEachHitMakesItFaster)
{
    ASSERT_NE(makeBoss(), nullptr);
    ASSERT_GE(runUntilIn(data().moveState, 1.0f), 0.0f);
    EXPECT_FLOAT_EQ(secondsPerCell(), 0.6f);
    const float factors[] = { 1.2f, 1.44f, 1.728f, 2.0736f, 2.48832f, 2.85f };
    for (int32_t hit = 0; hit < GrandMasterZoog::kHitsToKill; ++hit) {
        SCOPED_TRACE(hit);
        EXPECT_FALSE(play->isLevelComplete()) << "the boss holds the level open";
        zoog->blast();
        ASSERT_EQ(zoog->currentState(), data().bombedState.get());
        auto* hurt = static_cast<game::GrandMasterHurtState*>(data().bombedState.get());
        EXPECT_EQ(hurt->getBlinksLeft(), hit + 3);
        run(0.15f);
        EXPECT_TRUE(hurt->isTinted());
        EXPECT_EQ(data().root->getColorMode(), 1);
        zoog->blast();
        EXPECT_EQ(boss()->getHits(), hit) << "a bomb while it blinks does nothing";
        // Each blink is 0.2 s: three after the first hit, one more after each further one.
        const float blinking = 0.2f * static_cast<float>(hit + 3);
        const float took = runUntil([&] { return zoog->currentState() != data().bombedState.get(); }, 3.0f);
        EXPECT_NEAR(took + 0.15f, blinking, 0.05f);
        EXPECT_EQ(data().root->getColorMode(), 0);
        EXPECT_EQ(boss()->getHits(), hit + 1);
        EXPECT_NEAR(boss()->getSpeedFactor(), factors[hit], 1e-4f);
        if (hit + 1 < GrandMasterZoog::kHitsToKill) {
            EXPECT_EQ(zoog->currentState(), data().moveState.get());
            EXPECT_NEAR(secondsPerCell(), 0.6f / factors[hit], 1e-5f);
        }
    }
    EXPECT_TRUE(boss()->isDying());
    EXPECT_TRUE(play->isLevelComplete()) << "defeated on the frame of the sixth hit";
    EXPECT_FALSE(boss()->isDead());
    auto* death = dynamic_cast<game::GrandMasterDeathState*>(zoog->currentState());
    ASSERT_NE(death, nullptr);
    run(1.9f);
    EXPECT_FALSE(death->isBurstDone()) << "two seconds of stillness first";
    const engine::Vec2 headBefore = boss()->getHead()->getPosition();
    run(0.2f);
    EXPECT_TRUE(death->isBurstDone());
    const float finished = runUntil([&] { return boss()->isDead(); }, 5.0f);
    EXPECT_NEAR(finished + 2.1f, 5.3f, 0.1f);
    EXPECT_LT(boss()->getHead()->getPosition().y, headBefore.y - 100.0f) << "the head flies off";
    EXPECT_NEAR(boss()->getBody()->getScale().x, 0.0f, 1e-3f);
    EXPECT_NEAR(boss()->getLeftArm()->getPosition().x, -boss()->getRightArm()->getPosition().x, 3.5f);
}

TEST_F(GrandMasterZoogTest, FrozenItThawsInHalfASecond)
{
    ASSERT_NE(makeBoss(), nullptr);
    ASSERT_GE(runUntilIn(data().moveState, 1.0f), 0.0f);
    zoog->freeze();
    const float thawed = runUntilIn(data().moveState, 5.0f);
    EXPECT_GT(thawed, 0.5f);
    EXPECT_LT(thawed, 1.6f);
}

TEST_F(GrandMasterZoogTest, ItsPartsFaceWhereItGoes)
{
    ASSERT_NE(makeBoss(), nullptr);
    engine::Selector* groups = boss()->getDirectionSelector();
    ASSERT_NE(groups, nullptr);
    ASSERT_EQ(groups->getCount(), 4);
    EXPECT_EQ(groups->getSelectedIndex(), game::Direction::South);
    for (int32_t direction : { 0, 1, 2, 3 }) {
        boss()->setDirection(direction);
        EXPECT_EQ(groups->getSelectedIndex(), direction);
    }
    boss()->setDirection(game::Direction::None);
    EXPECT_EQ(groups->getSelectedIndex(), game::Direction::South);
    const auto part = [&](int32_t group, size_t index) {
        auto* container = dynamic_cast<engine::Container*>(groups->getChild(static_cast<size_t>(group)));
        return dynamic_cast<engine::Image*>(container->getChild(index));
    };
    for (int32_t group = 0; group < 4; ++group)
        for (size_t index = 0; index < 4; ++index)
            EXPECT_NE(part(group, index)->getBitmap(), nullptr) << group << " " << index;
    EXPECT_EQ(part(1, 1)->getBitmap(), part(1, 2)->getBitmap()) << "East shows the left arm twice";
    EXPECT_EQ(part(2, 3)->getBitmap(), part(0, 2)->getBitmap()) << "South shows the North head";
    EXPECT_EQ(boss()->getHead(), part(2, 3));
    EXPECT_EQ(boss()->getBody(), part(2, 0));
}

// The boss level's flow: the bombed boss holds the level through its death, then it is clear.
struct BossLevelKit {
    BossLevelKit()
    {
        kit.addPlayerSpawner(kit.cellOf('H'));
        kit.controller().buildStartScreens();
        type->setName("boss");
        type->setAiClass("GrandMasterZoog");
        engine::AttributeSet slow;
        slow.setString("type", "Wander");
        slow.setString("rate", "6.0");
        type->addMoveParams(new game::MonsterParamSet(slow));
        spawner->setMonsterType(type.get());
        kit.controller().addObject(spawner.get());
        spawner->setCell(kit.cellOf('B'));
    }

    bool isIn(const char* state) { return std::string(kit.stateName()) == state; }

    GrandMasterZoog* boss()
    {
        const auto& monsters = kit.controller().getMonsters();
        return monsters.empty() ? nullptr : dynamic_cast<GrandMasterZoog*>(monsters.front().get());
    }

    test::PlayKit kit { {
        "+-+-+-+-+-+-+-+",
        "|H . . . . . .|",
        "+ + + + + + + +",
        "|. . . . . . .|",
        "+ + + + + + + +",
        "|. . . . . . B|",
        "+-+-+-+-+-+-+-+",
    } };
    Ref<game::MonsterType> type = new game::MonsterType;
    Ref<game::MonsterSpawner> spawner = new game::MonsterSpawner(&kit.controller());
};

TEST(GrandMasterZoogLevel, TheLevelIsClearOnceTheDefeatedBossIsFinished)
{
    BossLevelKit level;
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

TEST(GrandMasterZoogLevel, FollowersThatClearTheLevelPassALivingBossBy)
{
    BossLevelKit level;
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

} // namespace

namespace {

TEST(BossLairLevel, LoadsWithTheBossAndItsShootersAllWithinReachAndIsDrawn)
{
    test::ShippedLevel level;
    ASSERT_TRUE(level.load("bossLair"));
    game::PlayController& play = *level.play;
    EXPECT_EQ(play.getMusicOverload(), "bossBattle");
    EXPECT_EQ(play.getMaze()->getWidth(), 11);
    EXPECT_EQ(play.getMaze()->getHeight(), 10);
    EXPECT_TRUE(play.getCageSpawners().empty()) << "the boss alone holds the level open";
    int32_t bosses = 0;
    int32_t shooters = 0;
    const auto walkable = level.walkable();
    for (const auto& monster : play.getMonsters()) {
        const std::string& kind = monster->getClassRecord().name;
        bosses += kind == "GrandMasterZoog";
        shooters += kind == "BombShooterZoog";
        EXPECT_TRUE(walkable.count({ monster->getCell().x, monster->getCell().y })) << kind;
    }
    EXPECT_EQ(bosses, 1);
    EXPECT_GE(shooters, 2);
    EXPECT_EQ(walkable.size(), 110u);
    EXPECT_FALSE(play.isLevelComplete());
    EXPECT_TRUE(level.app.takeLog().empty());
    engine::Ref<engine::MemoryBitmap> out = level.draw("bossLair");
    auto* boss = dynamic_cast<GrandMasterZoog*>(play.getMonsters().front().get());
    for (const auto& monster : play.getMonsters())
        if (auto* found = dynamic_cast<GrandMasterZoog*>(monster.get()))
            boss = found;
    ASSERT_NE(boss, nullptr);
    const engine::Vec2 at = boss->getPosition();
    // The boss's gold crown is drawn above its cell's centre.
    int32_t gold = 0;
    for (int32_t y = static_cast<int32_t>(at.y) - 34; y < static_cast<int32_t>(at.y) - 10; ++y)
        for (int32_t x = static_cast<int32_t>(at.x) - 10; x < static_cast<int32_t>(at.x) + 10; ++x) {
            const uint32_t p = test::pixelAt(*out, x, y);
            gold += ((p >> 16) & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) > 0x90 && (p & 0xFF) < 0x70;
        }
    EXPECT_GT(gold, 20);
}

} // namespace
