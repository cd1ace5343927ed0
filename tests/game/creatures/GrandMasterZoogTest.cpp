// The boss: its reactions in each state, six bombs to defeat it, its death, its faster walk after each hit,
// its picture of parts and the shipped level it holds (the level's flow around it is the play's).

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ShippedLevel.h"
#include "StateMatrix.h"
#include "ZoogKit.h"
#include "game/creatures/Follower.h"
#include "game/creatures/GrandMasterZoog.h"
#include "game/world/CageSpawner.h"

namespace {

using engine::Ref;
using game::Direction;
using game::GrandMasterZoog;
using game::ZoogState;

// Tests call makeBoss first and stop if it gives null, because boss() and data() work on the
// monster made last and have no check of their own.
class GrandMasterZoogTest : public test::ZoogKit {
protected:
    GrandMasterZoog* makeBoss(const char* rate = "0.6")
    {
        // The cast gives null when the made object is of another class, so the ASSERT_NE in a test
        // catches a wrong kind before anything uses it.
        return dynamic_cast<GrandMasterZoog*>(make("GrandMasterZoog", moveSet("Wander", rate)));
    }

    // This cast is unchecked: it holds only after makeBoss has returned a boss.
    GrandMasterZoog* boss() { return static_cast<GrandMasterZoog*>(zoog.get()); }

    // Reads the walking pace from the mover inside the move state, so a test sees the pace in use
    // and not the text it was built from. Without a mover it gives -1, which no expected pace
    // equals, so the comparison fails instead of the test crashing.
    float secondsPerCell()
    {
        auto* move = dynamic_cast<game::ZoogMoveState*>(data().moveState.get());
        return move && move->getMover() ? move->getMover()->getSecondsPerCell() : -1.0f;
    }
};

// The first six values serve as indexes into the expected states below and must keep that order.
// Dying has no entry there and is handled apart.
enum class Start { Spawn, Move, Flee, Zapped, Hurt, Iced, Dying };
using test::Act;

TEST_F(GrandMasterZoogTest, ZapBlastAndFreezeFollowTheStateMatrix)
{
    // A row reads: state at the start, what is done to it, state afterwards. Walking and fleeing
    // react alike; a zap also takes an iced boss to the zapped state, while a bomb leaves it iced.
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
        // A fresh boss is still spawning and ignores all three acts, so the other cases first wait
        // up to a second for it to walk.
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
            // The start condition sits in the loop test, so the other cases skip the loop. A bomb
            // during the blinking is lost, so the wait must come between hits. The longest
            // blinking, after the sixth hit, is 8 times 0.2 = 1.6 s, within the 3 s limit.
            for (int hit = 0; test.start == Start::Dying && hit < GrandMasterZoog::kHitsToKill; ++hit) {
                zoog->blast();
                ASSERT_GE(runUntil([&] { return zoog->currentState() != d.bombedState.get(); }, 3.0f), 0.0f);
            }
        }
        // Noted after the start state is reached. The death state is not among the states listed
        // below, so a dying boss is compared with this pointer instead.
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
        // No row ends in Move, so this asks in each case that the boss catches nobody.
        EXPECT_EQ(zoog->canCatchFollowers(), test.expected == Start::Move);
        // Removes this case's boss so that the next round starts with its own.
        play->clearObjects();
    }
}

TEST_F(GrandMasterZoogTest, SixBombsDefeatItAndEachHitMakesItFaster)
{
    ASSERT_NE(makeBoss(), nullptr);
    ASSERT_GE(runUntilIn(data().moveState, 1.0f), 0.0f);
    EXPECT_FLOAT_EQ(secondsPerCell(), 0.6f);
    // The first five are powers of 1.2: 1.2, 1.44, up to 2.48832. A sixth power would be about
    // 2.986, but the last hit is expected to stop at 2.85.
    const float factors[] = { 1.2f, 1.44f, 1.728f, 2.0736f, 2.48832f, 2.85f };
    for (int32_t hit = 0; hit < GrandMasterZoog::kHitsToKill; ++hit) {
        SCOPED_TRACE(hit);
        EXPECT_TRUE(boss()->isBoss() && !boss()->isDying()) << "the boss holds the level open";
        zoog->blast();
        ASSERT_EQ(zoog->currentState(), data().bombedState.get());
        auto* hurt = static_cast<game::GrandMasterHurtState*>(data().bombedState.get());
        // Here hit still counts the bombs before this one, so the first bomb gives 3 blinks and
        // the sixth gives 8.
        EXPECT_EQ(hurt->getBlinksLeft(), hit + 3);
        // Stops inside the first blink of 0.2 s, where the tint must show. These 0.15 s are added
        // back when the whole blinking is measured below.
        run(0.15f);
        EXPECT_TRUE(hurt->isTinted());
        EXPECT_EQ(data().root->getColorMode(), engine::ColorMode::Additive);
        // The hit in progress is not counted yet either: getHits stays at the old number until the
        // blinking ends and then rises by one.
        zoog->blast();
        EXPECT_EQ(boss()->getHits(), hit) << "a bomb while it blinks does nothing";
        // Each blink is 0.2 s: three after the first hit, one more after each further one.
        const float blinking = 0.2f * static_cast<float>(hit + 3);
        const float took = runUntil([&] { return zoog->currentState() != data().bombedState.get(); }, 3.0f);
        // For the first hit the whole is 0.6 s, so about 0.45 s should remain after the 0.15 s
        // already run.
        EXPECT_NEAR(took + 0.15f, blinking, 0.05f);
        EXPECT_EQ(data().root->getColorMode(), engine::ColorMode::None);
        EXPECT_EQ(boss()->getHits(), hit + 1);
        EXPECT_NEAR(boss()->getSpeedFactor(), factors[hit], 1e-4f);
        // The sixth hit leads into the death, so there is no walk to measure. After the first hit
        // a cell takes 0.6 / 1.2 = 0.5 s, after the fifth about 0.24 s.
        if (hit + 1 < GrandMasterZoog::kHitsToKill) {
            EXPECT_EQ(zoog->currentState(), data().moveState.get());
            EXPECT_NEAR(secondsPerCell(), 0.6f / factors[hit], 1e-5f);
        }
    }
    // Dying starts at once, but dead becomes true only when the death has played out.
    EXPECT_TRUE(boss()->isDying()) << "defeated on the frame of the sixth hit";
    EXPECT_FALSE(boss()->isDead());
    auto* death = dynamic_cast<game::GrandMasterDeathState*>(zoog->currentState());
    ASSERT_NE(death, nullptr);
    // The checks at 1.9 s and 2.1 s enclose the burst at two seconds.
    run(1.9f);
    EXPECT_FALSE(death->isBurstDone()) << "two seconds of stillness first";
    // Taken before the burst, as the starting point for measuring the head's flight.
    const engine::Vec2 headBefore = boss()->getHead()->getPosition();
    run(0.2f);
    EXPECT_TRUE(death->isBurstDone());
    const float finished = runUntil([&] { return boss()->isDead(); }, 5.0f);
    // 2.1 s have passed before this wait, so about 3.2 s of it make up the full 5.3 s.
    EXPECT_NEAR(finished + 2.1f, 5.3f, 0.1f);
    EXPECT_LT(boss()->getHead()->getPosition().y, headBefore.y - 100.0f) << "the head flies off";
    EXPECT_NEAR(boss()->getBody()->getScale().x, 0.0f, 1e-3f);
    // The arms fly apart as mirror images: one x is about the negative of the other, within 3.5
    // units.
    EXPECT_NEAR(boss()->getLeftArm()->getPosition().x, -boss()->getRightArm()->getPosition().x, 3.5f);
}

TEST_F(GrandMasterZoogTest, FrozenItThawsInHalfASecond)
{
    ASSERT_NE(makeBoss(), nullptr);
    ASSERT_GE(runUntilIn(data().moveState, 1.0f), 0.0f);
    zoog->freeze();
    // The time runs from the freeze until the boss is back in its move state, so it must exceed
    // the half second of ice itself.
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
    EXPECT_EQ(groups->getSelectedIndex(), directionIndex(Direction::South));
    for (const Direction direction : game::kDirections) {
        boss()->setDirection(direction);
        EXPECT_EQ(groups->getSelectedIndex(), directionIndex(direction));
    }
    // None has no group of its own and must fall back to the South one.
    boss()->setDirection(game::Direction::None);
    EXPECT_EQ(groups->getSelectedIndex(), directionIndex(Direction::South));
    // The group number is the direction's index and the second number is the place within that
    // group. The places differ between groups: the head is at 3 in the South group but at 2 in the
    // North one.
    const auto part = [&](int32_t group, size_t index) {
        auto* container = dynamic_cast<engine::Container*>(groups->getChild(static_cast<size_t>(group)));
        return dynamic_cast<engine::Image*>(container->getChild(index));
    };
    for (int32_t group = 0; group < 4; ++group)
        for (size_t index = 0; index < 4; ++index)
            EXPECT_NE(part(group, index)->getBitmap(), nullptr) << group << " " << index;
    // Comparing pointers shows that the two images share one bitmap.
    EXPECT_EQ(part(1, 1)->getBitmap(), part(1, 2)->getBitmap()) << "East shows the left arm twice";
    EXPECT_EQ(part(2, 3)->getBitmap(), part(0, 2)->getBitmap()) << "South shows the North head";
    // The head and body handed out are those of the South group, and the death test measures
    // through these same accessors.
    EXPECT_EQ(boss()->getHead(), part(2, 3));
    EXPECT_EQ(boss()->getBody(), part(2, 0));
}

} // namespace

namespace {

TEST(BossLairLevel, LoadsWithTheBossAndItsShootersAllWithinReachAndIsDrawn)
{
    test::ShippedLevel level;
    ASSERT_TRUE(level.load("bossLair"));
    test::PlayRoom& play = *level.play;
    EXPECT_EQ(play.getMusicOverload(), "bossBattle");
    EXPECT_EQ(play.getMaze()->getWidth(), 11);
    EXPECT_EQ(play.getMaze()->getHeight(), 10);
    EXPECT_TRUE(play.objectsOf<game::CageSpawner>().empty()) << "the boss alone holds the level open";
    int32_t bosses = 0;
    int32_t shooters = 0;
    const auto walkable = level.walkable();
    for (const auto& monster : play.objectsOf<game::Monster>()) {
        const std::string& kind = monster->getClassRecord().name;
        // A comparison counts as 1 or 0, so the sums count the monsters of each kind.
        bosses += kind == "GrandMasterZoog";
        shooters += kind == "BombShooterZoog";
        EXPECT_TRUE(walkable.count({ monster->getCell().x, monster->getCell().y })) << kind;
    }
    EXPECT_EQ(bosses, 1);
    EXPECT_GE(shooters, 2);
    // 110 is 11 by 10, so every cell of the maze can be reached.
    EXPECT_EQ(walkable.size(), 110u);
    EXPECT_TRUE(level.app.takeLog().empty());
    engine::Ref<engine::MemoryBitmap> out = level.draw("bossLair");
    // The first monster may be of another kind, which gives null here; the loop then finds the
    // boss wherever it stands in the list.
    auto* boss = dynamic_cast<GrandMasterZoog*>(play.objectsOf<game::Monster>().front().get());
    for (const auto& monster : play.objectsOf<game::Monster>())
        if (auto* found = dynamic_cast<GrandMasterZoog*>(monster.get()))
            boss = found;
    ASSERT_NE(boss, nullptr);
    // No follower and a living boss: the play keeps such a level open (see the play's boss level tests).
    EXPECT_TRUE(play.objectsOf<game::Follower>().empty());
    EXPECT_TRUE(boss->isBoss());
    EXPECT_FALSE(boss->isDying());
    const engine::Vec2 at = boss->getPosition();
    // The boss's gold crown is drawn above its cell's centre.
    int32_t gold = 0;
    // The box covers 24 rows and 20 columns, 480 pixels, and y grows downwards, so subtracting
    // moves up from the cell's centre.
    for (int32_t y = static_cast<int32_t>(at.y) - 34; y < static_cast<int32_t>(at.y) - 10; ++y)
        for (int32_t x = static_cast<int32_t>(at.x) - 10; x < static_cast<int32_t>(at.x) + 10; ++x) {
            // Red is in bits 16 to 23, green in 8 to 15 and blue in the lowest eight. Strong red,
            // fairly strong green and weak blue count as gold.
            const uint32_t p = test::pixelAt(*out, x, y);
            gold += ((p >> 16) & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) > 0x90 && (p & 0xFF) < 0x70;
        }
    EXPECT_GT(gold, 20);
}

} // namespace
