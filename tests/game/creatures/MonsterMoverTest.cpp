/*
 * Checks how the factories createMonsterMover and createFleeMover turn a monster's parameter
 * strings into a mover. The tests build a parameter set, pass it with the fixture's maze, hero
 * locator and place, and inspect the returned mover without running a frame. What must come
 * through is the class chosen by the type, the pace, the place walked from and the cell limit
 * drawn from a range. The limit is random, so one test reseeds the global generator and the
 * fixture puts the default seed back.
 */
#include "game/creatures/MonsterMover.h"

#include <gtest/gtest.h>

#include "MazeMap.h"
#include "MoverTestSupport.h"
#include "engine/core/Random.h"
#include "engine/io/AttributeSet.h"
#include "game/creatures/ChaseMover.h"
#include "game/creatures/SlideMover.h"

namespace {

using engine::IntRange;
using engine::Ref;
using engine::Vec2;
using game::Direction;
using game::MonsterParamSet;
using game::Mover;
using enum game::Direction;

Ref<MonsterParamSet> paramSet(std::initializer_list<std::pair<const char*, const char*>> values)
{
    engine::AttributeSet attributes;
    for (const auto& [key, value] : values)
        attributes.setString(key, value);
    return new MonsterParamSet(attributes);
}

class MonsterMoverTest : public ::testing::Test {
protected:
    // The generator is shared by the whole process, so a seed left behind here would change the
    // draws of later tests.
    void TearDown() override { engine::seedRandom(engine::kDefaultRandomSeed); }

    Ref<game::Maze> maze = test::openMaze(9, 9);
    test::FakeHeroLocator heroes;
    // Between cells (4, 4) and (5, 4), walking East.
    game::MonsterPlace place { Vec2(maze->cellToPixel({ 4, 4 }).x + 10.0f, maze->cellToPixel({ 4, 4 }).y), East };
};

TEST_F(MonsterMoverTest, TheMovementTypeNamesTheMover)
{
    struct Case {
        const char* type;
        // A null check means that the factory must refuse the type. dynamic_cast also accepts
        // derived classes, so the first two rows rule out the next chaser as well.
        bool (*isExpected)(const Mover*);
    } cases[] = {
        { "Wander", [](const Mover* m) { return dynamic_cast<const game::WanderMover*>(m) && !dynamic_cast<const game::SimpleChaseMover*>(m); } },
        { "SimpleChase", [](const Mover* m) { return dynamic_cast<const game::SimpleChaseMover*>(m) && !dynamic_cast<const game::MedChaseMover*>(m); } },
        { "MedChase", [](const Mover* m) { return dynamic_cast<const game::MedChaseMover*>(m) != nullptr; } },
        { "Slide", [](const Mover* m) { return dynamic_cast<const game::SlideMover*>(m) != nullptr; } },
        { "wander", nullptr },
        { "Slide ", nullptr },
        { "", nullptr },
        { "Flee", nullptr },
    };
    for (const Case& c : cases) {
        const Ref<Mover> mover = game::createMonsterMover(*paramSet({ { "type", c.type }, { "rate", "0.4" } }), *maze,
            &heroes, place, IntRange(0, 0));
        // Names must match exactly: "wander" in lower case and "Slide " with a trailing space both
        // give no mover.
        if (!c.isExpected) {
            EXPECT_FALSE(mover) << c.type;
            continue;
        }
        ASSERT_TRUE(mover) << c.type;
        EXPECT_TRUE(c.isExpected(mover.get())) << c.type;
        EXPECT_FLOAT_EQ(mover->getSecondsPerCell(), 0.4f) << c.type;
        EXPECT_FLOAT_EQ(mover->getSpeedFactor(), 1.0f) << c.type;
    }
}

TEST_F(MonsterMoverTest, TakesOverWhereTheMonsterWalksAndDrawsItsCellLimit)
{
    const Ref<Mover> mover = game::createMonsterMover(
        *paramSet({ { "type", "Wander" }, { "rate", "0.5" }, { "delayPerCell", "0.25" } }), *maze, &heroes, place,
        IntRange(3, 3));
    ASSERT_TRUE(mover);
    EXPECT_EQ(mover->getPosition(), place.position);
    EXPECT_EQ(mover->getDirection(), East);
    EXPECT_EQ(mover->getCellLimit(), 3);
    EXPECT_FLOAT_EQ(dynamic_cast<game::WanderMover&>(*mover).getDelayPerCell(), 0.25f);

    bool seen[4] = {};
    // Limits 2 to 4 land in seen[1] to seen[3]. The two assertions before the write keep the index
    // inside the array of four.
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        engine::seedRandom(seed);
        const int32_t limit = game::createMonsterMover(*paramSet({ { "type", "Slide" } }), *maze, &heroes, place,
            IntRange(2, 4))->getCellLimit();
        ASSERT_GE(limit, 2);
        ASSERT_LE(limit, 4);
        seen[limit - 1] = true;
    }
    EXPECT_TRUE(seen[1] && seen[2] && seen[3]);
}

TEST_F(MonsterMoverTest, FleeingKeepsItsOwnPaceWithoutARate)
{
    // Without a usable rate the pace is 0.65 s divided by the game speed: 0.65 / 1.3 = 0.5 and
    // 0.65 / 2 = 0.325. An infinite rate counts as none, while a given 0.4 stays 0.4 even at speed
    // 2.
    struct Case {
        Ref<MonsterParamSet> params;
        float gameSpeed;
        float secondsPerCell;
    } cases[] = {
        { paramSet({}), 1.0f, 0.65f },
        { paramSet({ { "sightDist", "5" } }), 1.3f, 0.5f },
        { paramSet({ { "rate", "inf" } }), 2.0f, 0.325f },
        { paramSet({ { "rate", "0.4" } }), 2.0f, 0.4f },
    };
    for (const Case& c : cases) {
        const Ref<Mover> mover = game::createFleeMover(*c.params, *maze, &heroes, place, c.gameSpeed);
        ASSERT_NE(dynamic_cast<game::FleeMover*>(mover.get()), nullptr);
        EXPECT_FLOAT_EQ(mover->getSecondsPerCell(), c.secondsPerCell) << c.gameSpeed;
        EXPECT_FLOAT_EQ(mover->getSpeedFactor(), 1.0f);
        EXPECT_EQ(mover->getPosition(), place.position);
        EXPECT_EQ(mover->getCellLimit(), 0);
    }
    EXPECT_EQ(dynamic_cast<game::FleeMover&>(*game::createFleeMover(*cases[1].params, *maze, &heroes, place, 1.0f))
                  .getSightDist(),
        5);
}

} // namespace
