// The bomb shooter and its bomb in an open played room (PlayRoom) with the shipped base theme: how close
// the bombs land, how ice stops the shooter in each phase, and that a landing bomb explodes where it fell
// (what its blast reaches is the play's).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/Random.h"
#include "game/creatures/BombShooterZoog.h"
#include "game/creatures/HeroStates.h"
#include "game/creatures/HeroWimbit.h"
#include "game/creatures/ZoogBomb.h"
#include "game/world/GameScreen.h"
#include "game/world/MonsterSpawner.h"
#include "game/world/ObjectFactory.h"
#include "support/FakeApp.h"
#include "support/PlayRoom.h"

namespace {

using engine::Ref;
using game::BombShooterZoog;
using game::MonsterType;
using Phase = game::ShooterFireState::Phase;

// The room is 11 by 10 cells, so these two lie near opposite corners and a bomb has almost the
// whole room to cross.
constexpr engine::Point kShooterCell { 0, 0 };
constexpr engine::Point kHeroCell { 10, 8 };

// No time passes in the room except through frameOnce() and runUntil(), so a test can inspect one
// state for as long as it likes. Each test gets a new room, with the spawner already in it but no
// shooter and no hero.
class BombShooterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The data is found from the running program, not from the working directory: a program at
        // build/tests/run gives the tree build/data/tree. A failed assertion here ends SetUp, and
        // gtest then skips the test body.
        const std::filesystem::path bin = std::filesystem::read_symlink("/proc/self/exe").parent_path();
        const std::filesystem::path tree = bin.parent_path() / "data" / "tree";
        ASSERT_TRUE(std::filesystem::exists(tree / "res/Themes/baseTheme.xml")) << "the data tree is built with the tests";
        app.setBaseDirectory(tree.string() + "/");
        app.setUseDiskFiles(true);
        theme->load("res/Themes/baseTheme.xml");
        play->setTheme(theme.get());
        spawner = new game::MonsterSpawner(play.get());
        play->addObject(spawner.get());
        spawner->setCell(kShooterCell);
        // The fixed seed makes the random aim repeat from run to run.
        engine::seedRandom(11);
    }

    void TearDown() override { play->clearObjects(); }

    // Equal ends in the delay range leave nothing to chance, so the default waits exactly one
    // second. The fixture's members keep the type and the shooter referenced after the local
    // reference is gone; the returned pointer is borrowed, and a second call replaces both
    // members.
    BombShooterZoog* make(const char* accuracy, const char* delay = "(1.0,1.0)")
    {
        type = new MonsterType;
        type->setName("shooter");
        type->setAiClass("BombShooterZoog");
        engine::AttributeSet params;
        params.setString("accuracy", accuracy);
        params.setString("delayRange", delay);
        type->setClassParams(params);
        spawner->setMonsterType(type.get());
        Ref<game::GridObject> made = game::ObjectFactory::create("BombShooterZoog", play.get());
        shooter = dynamic_cast<BombShooterZoog*>(made.get());
        EXPECT_NE(shooter, nullptr);
        shooter->init(type.get(), &play->events);
        play->addObject(shooter.get());
        shooter->spawn(&play->events, spawner.get(), false);
        return shooter.get();
    }

    game::HeroWimbit* heroAt(const engine::Point& cell) { return play->bringInHero(cell); }

    void frameOnce(float dt = 1.0f / 30.0f)
    {
        engine::FrameEvent frame;
        frame.elapsed = dt;
        play->updateObjects(frame);
        play->screen().update(frame);
    }

    // Returns the seconds run before the condition held, or -1 when the limit passed first. The
    // condition is checked before each frame, so one that already holds gives 0. Callers therefore
    // use at least 0 for "it happened", more than 0 for "it happened, but not yet at the start",
    // and below 0 for "it did not happen".
    template <typename Condition>
    float runUntil(Condition condition, float limit, float dt = 1.0f / 30.0f)
    {
        for (float t = 0.0f; t < limit; t += dt) {
            if (condition())
                return t;
            frameOnce(dt);
        }
        return -1.0f;
    }

    game::ZoogBomb* bomb() const
    {
        const auto bombs = play->objectsOf<game::ZoogBomb>();
        return bombs.empty() ? nullptr : bombs.front().get();
    }

    // Has meaning only while the shooter is in its shoot state, so callers ask shooting() first.
    Phase phase() const { return static_cast<game::ShooterFireState*>(shooter->getShootState())->getPhase(); }
    bool isIn(const engine::Ref<game::ZoogState>& state) const { return shooter->currentState() == state.get(); }
    bool shooting() const { return shooter->currentState() == shooter->getShootState(); }

    test::FakeApp app;
    Ref<game::Theme> theme = new game::Theme;
    Ref<test::PlayRoom> play = new test::PlayRoom(test::openRoom(11, 10));
    Ref<game::MonsterSpawner> spawner;
    Ref<MonsterType> type;
    Ref<BombShooterZoog> shooter;
};

// The reach is the largest distance in cells allowed on each axis, not along a diagonal.
struct AccuracyCase {
    const char* accuracy;
    int32_t reach;
    float flightTime;
};

TEST_F(BombShooterTest, BombsLandAsCloseToTheHeroAsTheAccuracySays)
{
    // The reaches fit ten cells times the missing accuracy: 0.55 leaves 4.5, cut to 4. Values
    // outside 0 to 1 get the reach of the nearer end, but 1.2 also shortens the flight to 1.5
    // seconds.
    const AccuracyCase cases[] = {
        { "0.0", 10, 2.5f },
        { "0.55", 4, 2.5f },
        { "1.0", 0, 2.5f },
        { "1.2", 0, 1.5f },
        { "-3", 10, 2.5f },
    };
    heroAt(engine::Point { 5, 5 });
    for (const AccuracyCase& test : cases) {
        SCOPED_TRACE(test.accuracy);
        make(test.accuracy);
        ASSERT_GE(runUntil([&] { return isIn(shooter->data().moveState); }, 1.0f), 0.0f);
        for (int shot = 0; shot < 8; ++shot) {
            // Firing directly skips the delay, the opening and the aiming, so eight random targets
            // are sampled without running a frame.
            static_cast<game::ShooterFireState*>(shooter->getShootState())->fire();
            ASSERT_NE(bomb(), nullptr);
            EXPECT_FLOAT_EQ(bomb()->getFlightTime(), test.flightTime);
            EXPECT_LE(std::abs(bomb()->getTargetCell().x - 5), test.reach);
            EXPECT_LE(std::abs(bomb()->getTargetCell().y - 5), test.reach);
            // The old bomb must be swept out before the next shot, because bomb() returns the
            // first one in the room.
            bomb()->setDead();
            play->sweepDeadObjects();
        }
        shooter->setDead();
        play->sweepDeadObjects();
    }
}

TEST_F(BombShooterTest, OpensAimsFiresAndClosesOnItsDelay)
{
    heroAt(kHeroCell);
    make("1.0");
    ASSERT_GE(runUntil([&] { return isIn(shooter->data().moveState); }, 1.0f), 0.0f);
    const float opens = runUntil([&] { return shooting(); }, 3.0f);
    EXPECT_NEAR(opens, 1.0f, 0.1f);
    const float fired = runUntil([&] { return bomb() != nullptr; }, 3.0f);
    EXPECT_GT(fired, 1.0f) << "opening, then a second of aiming";
    EXPECT_EQ(bomb()->getTargetCell(), kHeroCell);
    EXPECT_GT(runUntil([&] { return isIn(shooter->data().moveState); }, 4.0f), 1.0f);
    // A result above 0 also shows that the bomb was still in the air when the shooter had closed
    // again.
    EXPECT_GT(runUntil([&] { return bomb() && bomb()->isExploding(); }, 3.0f), 0.0f);
    EXPECT_EQ(play->events.count("explodeBomb ZoogBomb"), 1) << "the bomb landed on the hero";
    EXPECT_GE(runUntil([&] { return bomb() == nullptr; }, 3.0f), 0.0f) << "the bomb leaves once its blast is done";
}

TEST_F(BombShooterTest, IceStopsItInEachPhase)
{
    heroAt(kHeroCell);
    make("1.0");
    ASSERT_GE(runUntil([&] { return isIn(shooter->data().moveState); }, 1.0f), 0.0f);
    shooter->freeze();
    EXPECT_TRUE(isIn(shooter->data().icedState)) << "waiting";
    shooter->data().states.setState(shooter->data().moveState.get());
    // Each round starts again from waiting. Five seconds cover the one second delay, the opening
    // and the aiming, so both phases are reached within the limit.
    for (Phase frozenIn : { Phase::Opening, Phase::Aiming }) {
        SCOPED_TRACE(static_cast<int>(frozenIn));
        shooter->data().states.setState(shooter->data().moveState.get());
        ASSERT_GE(runUntil([&] { return shooting() && phase() == frozenIn; }, 5.0f), 0.0f);
        shooter->freeze();
        EXPECT_TRUE(isIn(shooter->data().icedState));
        EXPECT_EQ(shooter->getAnim()->getCurrentFrame(), 0);
        frameOnce();
        EXPECT_EQ(bomb(), nullptr) << "frozen before firing, it fires no bomb";
    }
    shooter->data().states.setState(shooter->data().moveState.get());
    ASSERT_GE(runUntil([&] { return shooting() && phase() == Phase::Fired; }, 5.0f), 0.0f);
    ASSERT_NE(bomb(), nullptr);
    shooter->freeze();
    EXPECT_TRUE(shooting()) << "the bomb is in the air";
    // Once the bomb is out, the freeze is held back instead of dropped: the shooter stays in its
    // shoot state for about another second and then turns to ice.
    EXPECT_GE(runUntil([&] { return isIn(shooter->data().icedState); }, 2.0f), 0.9f);
}

TEST_F(BombShooterTest, ZapsBlastsAndTheZapperLeaveItAlone)
{
    heroAt(kHeroCell);
    make("1.0", "(5.0,5.0)");
    ASSERT_GE(runUntil([&] { return isIn(shooter->data().moveState); }, 1.0f), 0.0f);
    shooter->zap();
    shooter->blast();
    shooter->setFleeing(true);
    EXPECT_TRUE(isIn(shooter->data().moveState));
    EXPECT_FALSE(shooter->canCatchFollowers());
    EXPECT_FALSE(shooter->isHarmful());
    shooter->setFleeing(false);
    shooter->pauseMovement();
    // Seven seconds is longer than the five second delay, so running into the limit proves that
    // the countdown stood still.
    EXPECT_LT(runUntil([&] { return shooting(); }, 7.0f), 0.0f) << "paused, it does not count down";
}

} // namespace
