#include "game/world/PlayController.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "game/creatures/HeroStates.h"
#include "game/world/CageSpawner.h"
#include "game/world/PlayStates.h"
#include "support/PlayKit.h"

namespace {

using engine::Ref;
using engine::Vec2;
using test::PlayKit;
using test::StandInDevice;
using test::StandInFollower;
using test::StandInHome;
using test::StandInMonster;
using test::StandInProjectile;

// Four cells by two without inner walls. Tests look places up by their letter, so the H has to
// stay in the map.
const std::vector<std::string> kOpenRoom = {
    "+-+-+-+-+",
    "|H . . .|",
    "+ + + + +",
    "|. . . .|",
    "+-+-+-+-+",
};

// A hero that stands at the kit's H cell in its move state, ready for a collision frame.
game::HeroWimbit* standingHero(PlayKit& kit)
{
    // The controller has to make the hero before getHero can return him. The move state is set
    // last so that it replaces whatever state the spawn left.
    kit.controller().spawnHero();
    game::HeroWimbit* hero = kit.controller().getHero();
    hero->spawn(&kit.controller(), kit.cellOf('H'));
    hero->setState(hero->getMoveState());
    return hero;
}

// Adds an object made with a bare new. The local Ref holds it during addObject; once that Ref is
// gone, the returned raw pointer is good only as long as the controller keeps the object.
template <typename T>
T* add(PlayKit& kit, T* object)
{
    Ref<T> keep = object;
    kit.controller().addObject(object);
    return object;
}

TEST(PlayCollisions, OneScriptedFrameInItsFixedOrder)
{
    PlayKit kit(kOpenRoom);
    standingHero(kit);
    const Vec2 at = kit.centreOf('H');
    game::PlayController& play = kit.controller();
    auto* caged = add(kit, new StandInFollower(&play, kit.log, "caged", at));
    caged->caged = true;
    add(kit, new StandInFollower(&play, kit.log, "free", at));
    add(kit, new StandInHome(&play, kit.log, "home", Vec2 { 500, 500 }));
    add(kit, new StandInDevice(&play, kit.log, "device", at));
    Ref<game::WarpHole> a = new game::WarpHole(&play);
    Ref<game::WarpHole> b = new game::WarpHole(&play);
    play.addObject(a.get());
    play.addObject(b.get());
    // Only the first hole lies under the hero. Both get their cells before they are given the
    // level.
    a->setCell(kit.cellOf('H'));
    b->setCell(engine::Point { 3, 1 });
    a->setLevel(&play);
    b->setLevel(&play);
    add(kit, new StandInMonster(&play, kit.log, "monster", at));
    add(kit, new StandInProjectile(&play, kit.log, "shot", at));

    play.testCollisions();

    // Followers are met first, then the home, the device, the warp hole and last the shot. A cage
    // does not keep a follower from being touched or warped, and the monster on the hero's spot
    // leaves no entry.
    const std::vector<std::string> expected = { "caged:touched", "free:touched", "home:inactive",
        "home:inactive", "device:touched", "caged:warped", "free:warped", "shot:hitHero" };
    EXPECT_EQ(*kit.log, expected);
    EXPECT_STREQ(play.getHero()->currentState()->getName(), "HeroWarpState");
}

TEST(PlayCollisions, AProjectileMissingTheHeroHitsUncagedFollowersOnly)
{
    PlayKit kit(kOpenRoom);
    standingHero(kit);
    game::PlayController& play = kit.controller();
    const Vec2 away = kit.centreOf('.');
    // A spot farther right and down, clear of the hero, so the shot can only meet the two
    // followers placed there.
    const Vec2 far { away.x + 47.0f * 2, away.y + 47.0f };
    auto* caged = add(kit, new StandInFollower(&play, kit.log, "caged", far));
    caged->caged = true;
    add(kit, new StandInFollower(&play, kit.log, "free", far));
    add(kit, new StandInProjectile(&play, kit.log, "shot", far));
    play.testCollisions();
    // One hit: the caged follower under the shot is passed over.
    EXPECT_EQ(*kit.log, (std::vector<std::string> { "shot:hitFollower" }));
}

TEST(PlayCollisions, ACallbackThatAddsAnObjectDoesNotBreakTheWalk)
{
    PlayKit kit(kOpenRoom);
    standingHero(kit);
    game::PlayController& play = kit.controller();
    auto* device = add(kit, new StandInDevice(&play, kit.log, "device", kit.centreOf('H')));
    // Makes the touch callback add a second device while the list is being walked. Its own touch
    // in the same pass shows that the walk also reaches objects appended behind the current one.
    device->spawnsAnother = true;
    play.testCollisions();
    EXPECT_EQ(*kit.log, (std::vector<std::string> { "device:touched", "device+:touched" }));
    EXPECT_EQ(play.getDevices().size(), 2u);
}

TEST(PlayCollisions, AZappingHeroZapsAndAHarmfulMonsterKills)
{
    PlayKit kit(kOpenRoom);
    game::HeroWimbit* hero = standingHero(kit);
    game::PlayController& play = kit.controller();
    auto* monster = add(kit, new StandInMonster(&play, kit.log, "monster", kit.centreOf('H')));
    monster->harmful = true;
    // With the zapper running, even a harmful monster is zapped instead of killing the hero.
    play.startZapper();
    play.testCollisions();
    EXPECT_EQ(*kit.log, (std::vector<std::string> { "monster:flee", "monster:zapped" }));
    kit.log->clear();
    // Going back to the move state ends the zapping, so the same monster on the same spot now
    // kills.
    hero->setState(hero->getMoveState());
    play.testCollisions();
    EXPECT_EQ(*kit.log, (std::vector<std::string> { "monster:stopFleeing" }));
    EXPECT_STREQ(kit.stateName(), "HeroLostState");
    // Only the log was cleared above, so these two entries are the total for the whole test.
    EXPECT_EQ(kit.game.events, (std::vector<std::string> { "Player Killed", "Player Killed" }));
}

TEST(PlayCollisions, ADeathDuringTheObjectUpdatesSkipsTheCollisionPhase)
{
    PlayKit kit(kOpenRoom);
    standingHero(kit);
    game::PlayController& play = kit.controller();
    add(kit, new StandInDevice(&play, kit.log, "device", kit.centreOf('H')));
    add(kit, new StandInFollower(&play, kit.log, "free", Vec2 { 400, 400 }));
    // The playing state is stored in the controller and also made current in the flow, so that its
    // update runs as in play.
    play.setPlayState(new game::PlayingState(play));
    play.flow().setState(play.getPlayState());
    play.killHero(false);
    engine::FrameEvent frame;
    frame.elapsed = 1.0f / 30.0f;
    play.getPlayState()->update(frame);
    // The device lies on the hero's cell and would log a touch if collisions still ran after the
    // kill.
    EXPECT_TRUE(kit.log->empty());
}

TEST(PlayController, FilesObjectsByKindAndSweepsTheDead)
{
    PlayKit kit(kOpenRoom);
    game::PlayController& play = kit.controller();
    auto* follower = add(kit, new StandInFollower(&play, kit.log, "f", Vec2 { 0, 0 }));
    add(kit, new StandInDevice(&play, kit.log, "d", Vec2 { 0, 0 }));
    add(kit, new StandInMonster(&play, kit.log, "m", Vec2 { 0, 0 }));
    EXPECT_EQ(play.getFollowers().size(), 1u);
    EXPECT_EQ(play.getDevices().size(), 1u);
    EXPECT_EQ(play.getMonsters().size(), 1u);
    EXPECT_EQ(play.getObjects().size(), 3u);
    // Marking alone removes nothing; the next updateObjects takes the follower out of both its
    // kind's list and the common one. The raw pointer must not be used after that.
    follower->setDead();
    engine::FrameEvent frame;
    play.updateObjects(frame);
    EXPECT_TRUE(play.getFollowers().empty());
    EXPECT_EQ(play.getObjects().size(), 2u);
}

TEST(PlayController, SpeedNeverBelowOneAndShakeKeepsTheLongerTime)
{
    PlayKit kit(kOpenRoom);
    game::PlayController& play = kit.controller();
    play.setSpeed(0.5f);
    EXPECT_FLOAT_EQ(play.getSpeed(), 1.0f);
    play.setSpeed(1.4f);
    EXPECT_FLOAT_EQ(play.getSpeed(), 1.4f);
    play.shakeScreen(0.5f, 2.0f);
    play.shakeScreen(0.2f, 3.0f);
    // The time stays from the first call while the amplitude comes from the second, so the two are
    // not kept as a pair.
    EXPECT_FLOAT_EQ(play.getShakeTime(), 0.5f);
    EXPECT_FLOAT_EQ(play.getShakeAmplitude(), 3.0f);
}

TEST(PlayController, HeldDirectionsKeepPressOrder)
{
    PlayKit kit(kOpenRoom);
    game::PlayController& play = kit.controller();
    play.pressDirection(37);
    play.pressDirection(38);
    play.pressDirection(37);
    // Key 37 gives direction 3 and key 38 gives 0. A repeated press is appended again, but one
    // release removes every entry of that direction.
    EXPECT_EQ(play.getHeldDirections(), (std::vector<int32_t> { 3, 0, 3 }));
    play.releaseDirection(37);
    EXPECT_EQ(play.getHeldDirections(), (std::vector<int32_t> { 0 }));
    EXPECT_FALSE(play.isDirectionHeld(3));
    // A key with no direction is ignored.
    play.pressDirection(65);
    EXPECT_EQ(play.getHeldDirections().size(), 1u);
}

TEST(PlayController, OnlyTheFirstSwitchOfAFrameWins)
{
    PlayKit kit(kOpenRoom);
    game::PlayController& play = kit.controller();
    // clearChanged opens a new frame. Until it is called again, a second switch returns false and
    // leaves the first state current.
    play.flow().clearChanged();
    EXPECT_TRUE(play.flow().setStateOncePerFrame(new game::HeroLostState(play, false)));
    EXPECT_FALSE(play.flow().setStateOncePerFrame(new game::BonusFailedState(play)));
    EXPECT_STREQ(kit.stateName(), "HeroLostState");
    play.flow().clearChanged();
    EXPECT_TRUE(play.flow().setStateOncePerFrame(new game::BonusFailedState(play)));
}

TEST(PlayController, TheHudLeavesTheScreenWithItsController)
{
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "ottum_play_hud.xml";
    // The temporary stream closes at the end of this statement, so the file is fully written
    // before createHud reads it.
    std::ofstream(file) << "<screenLayout/>";
    // Held outside the block so that the screen outlives the kit and its layer can still be
    // inspected.
    Ref<game::GameScreen> screen;
    {
        PlayKit kit(kOpenRoom);
        kit.app.setUseDiskFiles(true);
        screen = &kit.screen();
        kit.controller().createHud(file.string());
        ASSERT_NE(kit.controller().getHud(), nullptr);
        // A second HUD replaces the first, which leaves one child on the layer instead of two.
        kit.controller().createHud(file.string());
        EXPECT_EQ(screen->getLayer(9)->getChildCount(), 1u);
    }
    std::filesystem::remove(file);
    EXPECT_EQ(screen->getLayer(9)->getChildCount(), 0u);
}

// One row for rateLevel: the score earned in the level, the number of cages and the expected medal
// as a number, where 4 is the best.
struct MedalCase {
    int32_t levelScore;
    int32_t cagesOfOneColour;
    int32_t medal;
};

class RateLevel : public ::testing::TestWithParam<MedalCase> { };

TEST_P(RateLevel, ThresholdsComeFromTheCages)
{
    PlayKit kit(kOpenRoom);
    game::PlayController& play = kit.controller();
    // The cages set the target score. With none of them the target is 0, so a score of 0 already
    // earns medal 4.
    for (int32_t i = 0; i < GetParam().cagesOfOneColour; ++i) {
        Ref<game::CageSpawner> cage = new game::CageSpawner(&play);
        cage->setColorAndType(0, 0);
        play.addObject(cage.get());
    }
    // The true flag counts the points towards the level score as well as the total.
    play.getPlayerState()->addScore(GetParam().levelScore, true);
    EXPECT_EQ(play.rateLevel(), GetParam().medal);
}

// Three cages of one colour aim at 900: gold from 720, silver from 584 (0.65 in single precision).
INSTANTIATE_TEST_SUITE_P(Cases, RateLevel,
    ::testing::Values(MedalCase { 0, 0, 4 }, MedalCase { 900, 3, 4 }, MedalCase { 720, 3, 3 },
        MedalCase { 719, 3, 2 }, MedalCase { 584, 3, 2 }, MedalCase { 583, 3, 1 }));

} // namespace

namespace {

TEST(PlayHome, RunsOfTheHomeColourAreFreedAndScoredRunByRun)
{
    PlayKit kit(kOpenRoom);
    game::HeroWimbit* hero = standingHero(kit);
    game::PlayController& play = kit.controller();
    std::vector<StandInFollower*> chain;
    // The third member has another colour and splits the chain into a run of two and a run of one.
    for (int32_t color : { 0, 0, 1, 0 }) {
        auto* member = add(kit, new StandInFollower(&play, kit.log, "c" + std::to_string(chain.size()), Vec2 { 0, 0 }));
        member->color = color;
        hero->addFollower(member);
        chain.push_back(member);
    }
    auto* home = add(kit, new StandInHome(&play, kit.log, "home", Vec2 { 0, 0 }));
    play.onHeroAtHome(home);
    EXPECT_EQ(*kit.log, (std::vector<std::string> { "c0:free 0/2", "c1:free 1/2", "c3:free 0/1" }));
    // Each follower earns 100 times the length of its run: 2 x 200 for the pair and 100 for the
    // single one, 500 in all.
    EXPECT_EQ(play.getPlayerState()->getLevelScore(), 2 * 200 + 100);
    EXPECT_EQ(play.getPlayerState()->getBestChain(), 2);
    // The chain is let go while the kit still holds its members.
    hero->detachChain();
}

} // namespace
