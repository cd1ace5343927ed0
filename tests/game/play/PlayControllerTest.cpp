#include "game/play/PlayController.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "engine/os/VirtualKeys.h"
#include "engine/ui/Image.h"
#include "engine/ui/SplatFactory.h"
#include "engine/ui/TextItem.h"
#include "game/creatures/GenericZoog.h"
#include "game/creatures/HeroStates.h"
#include "game/play/PlayStates.h"
#include "game/world/CageSpawner.h"
#include "game/world/ChainCounter.h"
#include "game/world/Theme.h"
#include "support/CaseName.h"
#include "support/ColourIndex.h"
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

// Four cells by two without inner walls; the hero's cell H is the top left one, which leaves room
// to put objects out of its reach.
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
    kit.controller().spawnHero();
    game::HeroWimbit* hero = kit.controller().getHero();
    hero->spawn(&kit.controller(), kit.cellOf('H'));
    // Spawning leaves the hero in a state in which it touches no followers, so the move state has
    // to be set after it.
    hero->setState(hero->getMoveState());
    return hero;
}

template <typename T>
T* add(PlayKit& kit, T* object)
{
    // The local reference keeps the new object alive during the call. Once it is gone the object
    // lives by what the controller holds, so the returned pointer is good just until the
    // controller lets go of the object.
    Ref<T> keep = object;
    kit.controller().addObject(object);
    return object;
}

// Gives the controller its HUD and splat layer, with the play's splats each showing its text.
void giveSplats(PlayKit& kit)
{
    // The test's name is part of the file name, so tests running side by side do not overwrite or
    // remove each other's layout.
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const std::filesystem::path file
        = std::filesystem::temp_directory_path() / ("ottum_play_splats_" + test + ".xml");
    // The unnamed stream is destroyed at the end of this statement, which closes the file before
    // createHud reads it.
    std::ofstream(file) << "<screenLayout/>";
    kit.app.setUseDiskFiles(true);
    kit.controller().createHud(file.string());
    std::filesystem::remove(file);
    engine::SplatFactory* splats = kit.controller().getSplats();
    ASSERT_NE(splats, nullptr);
    engine::SplatDef shown;
    shown.fontPath = "res/fonts/splat.xml";
    // Five seconds is far longer than a test steps the splats for, so none runs out before its
    // text is read.
    shown.lifetime = { 5.0f, 5.0f };
    for (const char* name : { "scoreSplat", "zoogZapSplat", "comboText" })
        splats->addDefinition(name, shown);
    // Without a font the combo's background carries no text item, and newSplatTexts passes over
    // it.
    shown.fontPath.clear();
    splats->addDefinition("comboBg", shown);
}

// The texts of the splats made since the last call, in the order they were made.
std::vector<std::string> newSplatTexts(game::PlayController& play)
{
    engine::SplatFactory* splats = play.getSplats();
    engine::FrameEvent frame;
    // The update comes before the reading so that splats made just now are among the children.
    splats->update(frame);
    std::vector<std::string> texts;
    for (size_t i = 0; i < splats->getChildCount(); ++i) {
        auto* splat = dynamic_cast<engine::Container*>(splats->getChild(i));
        // The text is looked for as the splat's first child; an empty splat, or one that starts
        // with something else, gives null and is skipped.
        auto* text = splat && splat->getChildCount() > 0 ? dynamic_cast<engine::TextItem*>(splat->getChild(0))
                                                          : nullptr;
        if (text)
            texts.push_back(text->getText());
    }
    // Clearing the layer is what makes the next call report new splats alone.
    splats->removeAllChildren();
    return texts;
}

TEST(PlayCollisions, OneScriptedFrameInItsFixedOrder)
{
    // The callbacks are expected in the order followers, home, device, warp hole, projectile,
    // whatever the order in which the objects were added: the warp holes go in before the monster
    // and the shot, but after the device.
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
    // Both holes are filed and have their cells before either is told its level.
    a->setCell(kit.cellOf('H'));
    b->setCell(engine::Point { 3, 1 });
    a->setLevel(&play);
    b->setLevel(&play);
    // This monster overlaps the free follower, yet no recaging is expected in the log: the
    // follower lies on a warp hole, which shields it from being caught.
    add(kit, new StandInMonster(&play, kit.log, "monster", at));
    add(kit, new StandInProjectile(&play, kit.log, "shot", at));

    play.testCollisions();

    const std::vector<std::string> expected = { "caged:touched", "free:touched", "home:inactive",
        "home:inactive", "device:touched", "caged:warped", "free:warped", "shot:hitHero" };
    EXPECT_EQ(*kit.log, expected);
    // The hole took the hero too, and the shot that comes after it in the same frame still counts
    // as a hit on the hero.
    EXPECT_STREQ(play.getHero()->currentState()->getName(), "HeroWarpState");
}

TEST(PlayCollisions, AProjectileMissingTheHeroHitsUncagedFollowersOnly)
{
    PlayKit kit(kOpenRoom);
    standingHero(kit);
    game::PlayController& play = kit.controller();
    const Vec2 away = kit.centreOf('.');
    // The point is 94 px to the right of and 47 px below the centre of a free cell, well away from
    // the hero, so the shot has followers alone to meet.
    const Vec2 far { away.x + 47.0f * 2, away.y + 47.0f };
    auto* caged = add(kit, new StandInFollower(&play, kit.log, "caged", far));
    caged->caged = true;
    add(kit, new StandInFollower(&play, kit.log, "free", far));
    add(kit, new StandInProjectile(&play, kit.log, "shot", far));
    play.testCollisions();
    // One hit: the caged follower under the shot is passed over.
    EXPECT_EQ(*kit.log, (std::vector<std::string> { "shot:hitFollower" }));
}

// Hero and follower meet only while the hero's state lets it move: a spawning or dying hero touches no cage.
TEST(PlayCollisions, OnlyAHeroThatCanMoveTouchesFollowers)
{
    const struct {
        const char* state;
        bool touched;
    } cases[] = { { "move", true }, { "spawn", false }, { "dying", false } };
    for (const auto& c : cases) {
        // Each case gets its own kit, so neither the log nor the hero's state carries over.
        PlayKit kit(kOpenRoom);
        game::HeroWimbit* hero = standingHero(kit);
        game::PlayController& play = kit.controller();
        // Spawning a second time undoes the move state that standingHero had set.
        if (std::string(c.state) == "spawn")
            hero->spawn(&play, kit.cellOf('H'));
        else if (std::string(c.state) == "dying")
            hero->die();
        add(kit, new StandInFollower(&play, kit.log, "free", kit.centreOf('H')));
        play.testCollisions();
        EXPECT_EQ(*kit.log, c.touched ? std::vector<std::string> { "free:touched" } : std::vector<std::string> {})
            << c.state;
    }
}

// Away from the hero and from every warp hole, a monster that may catch followers cuts an uncaged follower
// off the chain; a caged one, one on a warp hole and, while the zapper runs, one outside the chain are left.
TEST(PlayCollisions, AMonsterCatchesTheUncagedFollowersItMeets)
{
    // The enum is unscoped, so a failure message prints the place as its number: Plain is 0 and
    // LeaderlessUnderTheZapper is 3.
    enum Place { Plain, Caged, OnAWarpHole, LeaderlessUnderTheZapper };
    const struct {
        Place place;
        std::vector<std::string> log;
    } cases[] = {
        { Plain, { "free:recaged" } },
        { Caged, {} },
        { OnAWarpHole, {} },
        { LeaderlessUnderTheZapper, { "monster:flee" } },
    };
    for (const auto& c : cases) {
        PlayKit kit(kOpenRoom);
        standingHero(kit);
        game::PlayController& play = kit.controller();
        const engine::Point cell { 3, 1 };
        const Vec2 at = play.getMaze()->cellToPixel(cell);
        auto* free = add(kit, new StandInFollower(&play, kit.log, "free", at));
        free->caged = c.place == Caged;
        // The holes are made in every case but filed with the controller in one, so in the others
        // they take no part in the collisions.
        Ref<game::WarpHole> a = new game::WarpHole(&play);
        Ref<game::WarpHole> b = new game::WarpHole(&play);
        if (c.place == OnAWarpHole) {
            play.addObject(a.get());
            play.addObject(b.get());
            a->setCell(cell);
            b->setCell(engine::Point { 1, 1 });
            a->setLevel(&play);
            b->setLevel(&play);
        }
        add(kit, new StandInMonster(&play, kit.log, "monster", at));
        // The zapper starts after the monster is added, so the monster is told to flee; that line
        // is then the only one expected, as the follower has no leader and is left alone.
        if (c.place == LeaderlessUnderTheZapper)
            play.startZapper();
        play.testCollisions();
        std::vector<std::string> caught;
        // A hole under the follower also warps it. That line says nothing about catching, so it is
        // taken out before the comparison.
        for (const std::string& line : *kit.log)
            if (line != "free:warped")
                caught.push_back(line);
        EXPECT_EQ(caught, c.log) << "case " << c.place;
    }
}

TEST(PlayCollisions, ACallbackThatAddsAnObjectDoesNotBreakTheWalk)
{
    PlayKit kit(kOpenRoom);
    standingHero(kit);
    game::PlayController& play = kit.controller();
    auto* device = add(kit, new StandInDevice(&play, kit.log, "device", kit.centreOf('H')));
    // The device adds a second one from inside its own callback, while the controller is walking
    // the devices. The walk must survive the list growing under it, and it reaches the newcomer in
    // the same frame: both are logged, and the list ends with two.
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
    // The zapper turns the meeting round: the monster is marked harmful, but it is zapped and the
    // hero lives through this frame.
    play.startZapper();
    play.testCollisions();
    EXPECT_EQ(*kit.log, (std::vector<std::string> { "monster:flee", "monster:zapped" }));
    // The log is cleared before the state changes, so the line for the end of the fleeing is
    // caught whether the change or the next frame causes it.
    kit.log->clear();
    hero->setState(hero->getMoveState());
    play.testCollisions();
    EXPECT_EQ(*kit.log, (std::vector<std::string> { "monster:stopFleeing" }));
    EXPECT_STREQ(kit.stateName(), "HeroLostState");
    // The events are not cleared along with the log, so this list covers both frames.
    EXPECT_EQ(kit.game.events, (std::vector<std::string> { "Player Killed", "Player Killed" }));
}

TEST(PlayCollisions, ADeathDuringTheObjectUpdatesSkipsTheCollisionPhase)
{
    PlayKit kit(kOpenRoom);
    standingHero(kit);
    game::PlayController& play = kit.controller();
    // The device lies under the hero, so a collision phase would log a touch; the empty log at the
    // end shows that the phase did not run.
    add(kit, new StandInDevice(&play, kit.log, "device", kit.centreOf('H')));
    add(kit, new StandInFollower(&play, kit.log, "free", Vec2 { 400, 400 }));
    play.setPlayState(new game::PlayingState(play));
    play.flow().setState(play.getPlayState());
    play.killHero(false);
    engine::FrameEvent frame;
    frame.elapsed = 1.0f / 30.0f;
    // The killing has already switched the flow, so the playing state is fetched from the
    // controller and its frame run by hand.
    play.getPlayState()->update(frame);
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
    // Marking the follower dead does not take it out; the next updateObjects does, from the list
    // of its kind and from the list of all objects alike. The pointer is not used after that.
    follower->setDead();
    engine::FrameEvent frame;
    play.updateObjects(frame);
    EXPECT_TRUE(play.getFollowers().empty());
    EXPECT_EQ(play.getObjects().size(), 2u);
}

// A device that counts the times it is told its level.
class LevelledDevice : public StandInDevice {
public:
    using StandInDevice::StandInDevice;
    void setLevel(game::Level* level) override
    {
        StandInDevice::setLevel(level);
        ++levels;
    }
    int32_t levels = 0;
};

// The first hero of a level is made, and every object is told its level again (devices start over);
// later the same hero only comes back in at the spawner.
TEST(PlayController, TheFirstHeroStartsEveryObjectAgainAndLaterOnesOnlyComeBack)
{
    PlayKit kit(kOpenRoom);
    game::PlayController& play = kit.controller();
    // The spawner's cell differs from H, so the hero's cell tells whether it came in at the
    // spawner.
    kit.addPlayerSpawner(engine::Point { 2, 1 });
    auto* device = add(kit, new LevelledDevice(&play, kit.log, "d", Vec2 { 0, 0 }));

    EXPECT_TRUE(play.bringInHero());
    game::HeroWimbit* hero = play.getHero();
    ASSERT_NE(hero, nullptr);
    // The count runs from the device's construction and so takes in its adding too: one means that
    // it was told its level a single time.
    EXPECT_EQ(device->levels, 1);
    EXPECT_EQ(hero->getCell(), (engine::Point { 2, 1 }));

    // Moving the hero away first makes its return visible; if it stayed on the spawner's cell, the
    // last check would pass without any return.
    hero->setCell(kit.cellOf('H'));
    // The result tells the two cases apart: true when a hero was made, false when the one already
    // there came back.
    EXPECT_FALSE(play.bringInHero());
    EXPECT_EQ(play.getHero(), hero);
    EXPECT_EQ(device->levels, 1);
    EXPECT_EQ(hero->getCell(), (engine::Point { 2, 1 }));
}

TEST(PlayController, SpeedNeverBelowOneAndShakeKeepsTheLongerTime)
{
    PlayKit kit(kOpenRoom);
    game::PlayController& play = kit.controller();
    play.setSpeed(0.5f);
    EXPECT_FLOAT_EQ(play.getSpeed(), 1.0f);
    play.setSpeed(1.4f);
    EXPECT_FLOAT_EQ(play.getSpeed(), 1.4f);
    // The second shake is shorter but stronger. The time left stays at 0.5 instead of dropping to
    // 0.2, while the amplitude goes up to 3.
    play.shakeScreen(0.5f, 2.0f);
    play.shakeScreen(0.2f, 3.0f);
    EXPECT_FLOAT_EQ(play.getShakeTime(), 0.5f);
    EXPECT_FLOAT_EQ(play.getShakeAmplitude(), 3.0f);
}

TEST(PlayController, HeldDirectionsKeepPressOrder)
{
    PlayKit kit(kOpenRoom);
    game::PlayController& play = kit.controller();
    play.pressDirection(os::VK_LEFT);
    play.pressDirection(os::VK_UP);
    // A key pressed twice without a release is listed twice, as a repeat is not filtered out. The
    // one release below removes both entries and leaves north.
    play.pressDirection(os::VK_LEFT);
    EXPECT_EQ(play.getHeldDirections(),
        (std::vector<game::Direction> {
            game::Direction::West, game::Direction::North, game::Direction::West }));
    play.releaseDirection(os::VK_LEFT);
    EXPECT_EQ(play.getHeldDirections(), (std::vector<game::Direction> { game::Direction::North }));
    EXPECT_FALSE(play.isDirectionHeld(game::Direction::West));
    // Key 65 stands for no direction, so pressing it adds nothing.
    play.pressDirection(65);
    EXPECT_EQ(play.getHeldDirections().size(), 1u);
}

TEST(PlayController, OnlyTheFirstSwitchOfAFrameWins)
{
    PlayKit kit(kOpenRoom);
    game::PlayController& play = kit.controller();
    // The mark is cleared first, so a switch made while the kit was set up cannot use up this
    // frame's turn.
    play.flow().clearChanged();
    EXPECT_TRUE(play.flow().setStateOncePerFrame(new game::HeroLostState(play, false)));
    EXPECT_FALSE(play.flow().setStateOncePerFrame(new game::BonusFailedState(play)));
    EXPECT_STREQ(kit.stateName(), "HeroLostState");
    // Clearing the mark opens the next frame: the same kind of state that was refused above is now
    // taken.
    play.flow().clearChanged();
    EXPECT_TRUE(play.flow().setStateOncePerFrame(new game::BonusFailedState(play)));
}

TEST(PlayController, TheHudLeavesTheScreenWithItsController)
{
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "ottum_play_hud.xml";
    std::ofstream(file) << "<screenLayout/>";
    // This reference is declared outside the inner block, so the screen outlives the kit and its
    // layer can still be counted once the controller is gone.
    Ref<game::GameScreen> screen;
    {
        PlayKit kit(kOpenRoom);
        kit.app.setUseDiskFiles(true);
        screen = &kit.screen();
        kit.controller().createHud(file.string());
        ASSERT_NE(kit.controller().getHud(), nullptr);
        // A second HUD must replace the first, which is why the layer still holds one child and
        // not two.
        kit.controller().createHud(file.string());
        EXPECT_EQ(screen->getLayer(game::ScreenLayer::Hud)->getChildCount(), 1u);
    }
    std::filesystem::remove(file);
    EXPECT_EQ(screen->getLayer(game::ScreenLayer::Hud)->getChildCount(), 0u);
}

// One score to rate; the medal is the number behind game::Medal, 4 being the platinum one.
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
    // Cages of one colour count by their square: three make 3 * 3 * 100 = 900 as the platinum
    // target. With no cages the target is 0, so even a score of 0 earns the top medal.
    for (int32_t i = 0; i < GetParam().cagesOfOneColour; ++i) {
        Ref<game::CageSpawner> cage = new game::CageSpawner(&play);
        cage->setColorAndType(game::FollowerColor::Green, game::CageType::Ordinary);
        play.addObject(cage.get());
    }
    // Passing true counts the points towards the level's score, which is the one the medal is
    // measured by.
    play.getPlayerState()->addScore(GetParam().levelScore, true);
    EXPECT_EQ(static_cast<int32_t>(play.rateLevel()), GetParam().medal);
}

// Three cages of one colour aim at 900: gold from 720, silver from 584 (0.65 in single precision).
INSTANTIATE_TEST_SUITE_P(Cases, RateLevel,
    ::testing::Values(MedalCase { 0, 0, 4 }, MedalCase { 900, 3, 4 }, MedalCase { 720, 3, 3 },
        MedalCase { 719, 3, 2 }, MedalCase { 584, 3, 2 }, MedalCase { 583, 3, 1 }),
    [](const ::testing::TestParamInfo<MedalCase>& info) {
        // The name is built from both numbers because the test framework needs each case's name to
        // be unique, and the cage count alone repeats.
        return "Score" + std::to_string(info.param.levelScore) + "Cages"
            + std::to_string(info.param.cagesOfOneColour);
    });

// The platinum target counts the plain cages of each colour squared, a hundred each, bomb and extra-life
// cages left out, and five hundred for every chain counter.
// Every popup of play starts at the point it was shown for, however near the maze's edge or the HUD: the
// score points then fly to the HUD's score at (570, 130); the badges, the tally and the zap reward keep their
// own motion (none in this file's splats).
TEST(PlayController, PopupsStartAtTheirPointsAndScorePointsFlyToTheHudScore)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "ottum_play_popups";
    std::filesystem::create_directories(folder / "res/splats");
    std::ofstream file(folder / "res/splats/scoreSplats.xml");
    file << "<splats>";
    for (const char* name : { "scoreSplat", "comboBg", "comboText", "counterSplat", "zoogZapSplat" })
        file << "<splat name=\"" << name << "\" lifeTime=\"(1.0,1.0)\"><resource type=\"text\" text=\"\"/></splat>";
    file << "</splats>";
    // This stream has a name and would stay open to the end of the test, so it is closed by hand
    // to get the text onto the disk before the HUD loads the splats.
    file.close();
    std::ofstream(folder / "hud.xml") << "<screenLayout/>";
    PlayKit kit(kOpenRoom);
    kit.app.setUseDiskFiles(true);
    kit.app.setBaseDirectory(folder.string() + "/");
    game::PlayController& play = kit.controller();
    play.createHud("hud.xml");
    ASSERT_NE(play.getSplats(), nullptr);
    // On the maze's top edge; the factory itself keeps a splat's width inside the window.
    const Vec2 corner { 100.0f, 8.0f };
    const Vec2 score { 570.0f, 130.0f };
    // The halfway point is where the first splat should be after 0.5 s of its 1 s life. For the
    // score points that is ((100 + 570) / 2, (8 + 130) / 2) = (335, 69); the others have no motion
    // and stay at the corner. A combo and a chain bonus make two splats, a background and a text.
    const struct {
        const char* what;
        std::function<void()> show;
        size_t splats;
        Vec2 halfway;
    } cases[] = {
        { "score points", [&] { play.showScoreSplat(300, corner, game::FollowerColor::Blue); }, 1, Vec2 { (corner.x + score.x) / 2.0f, (corner.y + score.y) / 2.0f } },
        { "a combo", [&] { play.showComboSplat(3, corner, game::FollowerColor::Blue); }, 2, corner },
        { "a chain bonus", [&] { play.awardChainBonus(corner); }, 2, corner },
        { "a tally", [&] { play.showCounterSplat(2, 5, corner); }, 1, corner },
        { "a zap reward", [&] { play.showZapSplat(250, corner); }, 1, corner },
    };
    // A step of no time brings new splats in without moving them, so their starting points can be
    // compared exactly.
    engine::FrameEvent still;
    still.elapsed = 0.0f;
    engine::FrameEvent half;
    half.elapsed = 0.5f;
    for (const auto& c : cases) {
        c.show();
        play.getSplats()->update(still);
        ASSERT_EQ(play.getSplats()->getChildCount(), c.splats) << c.what;
        for (size_t i = 0; i < c.splats; ++i) {
            const Vec2 start = play.getSplats()->getChild(i)->getPosition();
            EXPECT_FLOAT_EQ(start.x, corner.x) << c.what;
            EXPECT_FLOAT_EQ(start.y, corner.y) << c.what;
        }
        play.getSplats()->update(half);
        const Vec2 then = play.getSplats()->getChild(0)->getPosition();
        EXPECT_NEAR(then.x, c.halfway.x, 0.01f) << c.what;
        EXPECT_NEAR(then.y, c.halfway.y, 0.01f) << c.what;
        // With the half second before, this makes 1.1 s, past the life of 1 s. The layer must be
        // empty again, or the next case would count this one's leftovers.
        engine::FrameEvent past;
        past.elapsed = 0.6f;
        play.getSplats()->update(past);
        play.getSplats()->update(still);
        ASSERT_EQ(play.getSplats()->getChildCount(), 0u) << c.what;
    }
    play.clearObjects();
    std::filesystem::remove_all(folder);
}

// The notices pop up from their own points, the hero's for a 1-Up, and rise by 30 as they enter; the end
// letters are spelt from (80, 200), and SORRY! from (120, 200).
TEST(PlayController, NoticesAndEndLettersStartAtTheirPoints)
{
    PlayKit kit(kOpenRoom);
    game::PlayController& play = kit.controller();
    game::HeroWimbit* hero = standingHero(kit);
    // The point is close to the top left corner, so a notice that was pushed inwards to fit would
    // show up as a wrong position.
    hero->setPosition(Vec2 { 12.0f, 9.0f });
    engine::Container* notices = kit.screen().getLayer(game::ScreenLayer::Effects);
    // The layer may already hold other children, so the notices are found by counting on from
    // here.
    const size_t before = notices->getChildCount();
    play.grantExtraLife();
    play.revealSecret(Vec2 { 500.0f, 20.0f });
    ASSERT_EQ(notices->getChildCount(), before + 2);
    // The order follows the calls: the extra life's notice is the first new child and the secret's
    // the second.
    const Vec2 points[] = { { 12.0f, 9.0f }, { 500.0f, 20.0f } };
    for (size_t i = 0; i < 2; ++i) {
        engine::Component* notice = notices->getChild(before + i);
        EXPECT_FLOAT_EQ(notice->getPosition().x, points[i].x);
        EXPECT_FLOAT_EQ(notice->getPosition().y, points[i].y);
    }
    // After this run both notices have finished rising. The hero's goes from y = 9 to about -21,
    // beyond the top edge, and is not held back there.
    kit.run(0.12f);
    for (size_t i = 0; i < 2; ++i) {
        engine::Component* notice = notices->getChild(before + i);
        EXPECT_FLOAT_EQ(notice->getPosition().x, points[i].x);
        EXPECT_NEAR(notice->getPosition().y, points[i].y - 30.0f, 1.5f) << "risen as it entered, bobbing 1.5 px";
    }
    engine::Container* letters = kit.screen().getLayer(game::ScreenLayer::Overlay);
    // The states are made by functions so that each is built just before it is set, with the count
    // of children already taken.
    const struct {
        std::function<game::PlayState*()> make;
        Vec2 point;
    } ends[] = {
        { [&] { return new game::LevelClearState(play); }, { 80.0f, 200.0f } },
        { [&] { return new game::GameOverState(play); }, { 80.0f, 200.0f } },
        { [&] { return new game::BonusFailedState(play); }, { 120.0f, 200.0f } },
    };
    for (const auto& end : ends) {
        // The count is taken afresh for each state, as the letters of the state before are still
        // on the layer; the new banner is then the child at this index.
        const size_t shown = letters->getChildCount();
        play.flow().setState(end.make());
        ASSERT_EQ(letters->getChildCount(), shown + 1);
        engine::Component* banner = letters->getChild(shown);
        EXPECT_FLOAT_EQ(banner->getPosition().x, end.point.x);
        EXPECT_FLOAT_EQ(banner->getPosition().y, end.point.y);
    }
    play.clearObjects();
}

// The extra-life notice is the level theme's yellow-tinted badge under "1-Up!" in the splat font, at the
// hero; the other notices keep the plain text in the level-clear font.
TEST(PlayController, TheOneUpNoticeIsTheSplatFontOverItsTintedBadge)
{
    PlayKit kit(kOpenRoom);
    game::PlayController& play = kit.controller();
    // The test keeps its own reference, so the bitmap and fonts can be compared with those of the
    // theme itself.
    Ref<game::Theme> theme = new game::Theme;
    theme->addImage("oneUpSplatBg", "oneUpSplatBg_80x44.png", 1);
    ASSERT_TRUE(theme->addFont("splatFont", "res/fonts/splat.xml"));
    ASSERT_TRUE(theme->addFont("levelClearFont", "res/fonts/levelClear.xml"));
    play.setTheme(theme.get());
    standingHero(kit);
    const int32_t lives = play.getPlayerState()->getLives();
    engine::Container* notices = kit.screen().getLayer(game::ScreenLayer::Effects);
    const size_t before = notices->getChildCount();
    play.grantExtraLife();
    EXPECT_EQ(play.getPlayerState()->getLives(), lives + 1);
    ASSERT_EQ(notices->getChildCount(), before + 1);
    auto* notice = dynamic_cast<engine::Container*>(notices->getChild(before));
    ASSERT_NE(notice, nullptr);
    ASSERT_EQ(notice->getChildCount(), 2u);
    auto* badge = dynamic_cast<engine::Image*>(notice->getChild(0));
    ASSERT_NE(badge, nullptr) << "the badge is drawn first, under the text";
    EXPECT_EQ(badge->getBitmap(), theme->getImage("oneUpSplatBg"));
    EXPECT_EQ(badge->getColorMode(), engine::ColorMode::Multiply);
    // Multiplying by (1, 1, 0) keeps the badge's red and green and takes out its blue, which tints
    // it yellow.
    EXPECT_EQ(badge->getColor().r, 1.0f);
    EXPECT_EQ(badge->getColor().g, 1.0f);
    EXPECT_EQ(badge->getColor().b, 0.0f);
    auto* text = dynamic_cast<engine::TextItem*>(notice->getChild(1));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getText(), "1-Up!");
    EXPECT_EQ(text->getFont(), theme->getFont("splatFont"));

    play.revealSecret(engine::Vec2 { 100, 100 });
    ASSERT_EQ(notices->getChildCount(), before + 2);
    auto* secret = dynamic_cast<engine::Container*>(notices->getChild(before + 1));
    ASSERT_NE(secret, nullptr);
    // One child means there is no badge under this text, although the theme at hand does have the
    // image.
    ASSERT_EQ(secret->getChildCount(), 1u);
    auto* secretText = dynamic_cast<engine::TextItem*>(secret->getChild(0));
    ASSERT_NE(secretText, nullptr);
    EXPECT_EQ(secretText->getFont(), theme->getFont("levelClearFont"));
    // The local reference goes before the kit does, as it was declared later, so the controller is
    // made to give up the theme first.
    play.setTheme(nullptr);
}

TEST(PlayController, TheMedalTargetCountsPlainCagesByColourAndEveryChainCounter)
{
    // A cage is a pair of colour index and type number, type 0 being the plain one. Two of a
    // colour make 2 * 2 * 100 = 400, but one each of two colours just 100 + 100 = 200. In the last
    // case three plain cages give 900, the counter adds 500 and the cage of type 1 nothing: 1400.
    const struct {
        std::vector<std::pair<int32_t, int32_t>> cages;
        int32_t counters;
        int32_t target;
    } cases[] = {
        { { { 0, 0 }, { 0, 0 } }, 0, 400 },
        { { { 0, 0 }, { 0, 1 }, { 0, 2 } }, 0, 100 },
        { { { 0, 0 }, { 1, 0 } }, 0, 200 },
        { {}, 2, 1000 },
        { { { 2, 0 }, { 2, 0 }, { 2, 0 }, { 3, 1 } }, 1, 1400 },
    };
    for (const auto& c : cases) {
        PlayKit kit(kOpenRoom);
        game::PlayController& play = kit.controller();
        for (const auto& [colour, type] : c.cages) {
            Ref<game::CageSpawner> cage = new game::CageSpawner(&play);
            cage->setColorAndType(test::colourAt(colour), static_cast<game::CageType>(type));
            play.addObject(cage.get());
        }
        for (int32_t i = 0; i < c.counters; ++i) {
            Ref<game::ChainCounter> counter = new game::ChainCounter(&play);
            play.addObject(counter.get());
        }
        // The rating itself is not looked at; the call is needed because it stores the thresholds
        // in the player's state, where the next line reads them.
        play.rateLevel();
        EXPECT_EQ(play.getPlayerState()->getMedalThreshold(game::Medal::Platinum), c.target)
            << c.cages.size() << " cages, " << c.counters << " counters";
    }
}

} // namespace

namespace {

TEST(PlayHome, RunsOfTheHomeColourAreFreedAndScoredRunByRun)
{
    PlayKit kit(kOpenRoom);
    game::HeroWimbit* hero = standingHero(kit);
    game::PlayController& play = kit.controller();
    std::vector<StandInFollower*> chain;
    // The third follower has another colour and splits the chain into a run of two and a run of
    // one. It is passed over, and the count starts again after it.
    for (int32_t color : { 0, 0, 1, 0 }) {
        auto* member = add(kit, new StandInFollower(&play, kit.log, "c" + std::to_string(chain.size()), Vec2 { 0, 0 }));
        member->color = test::colourAt(color);
        hero->addFollower(member);
        chain.push_back(member);
    }
    auto* home = add(kit, new StandInHome(&play, kit.log, "home", Vec2 { 0, 0 }));
    giveSplats(kit);
    play.onHeroAtHome(home);
    EXPECT_EQ(*kit.log, (std::vector<std::string> { "c0:free 0/2", "c1:free 1/2", "c3:free 0/1" }));
    // Each member of a run earns 100 times the run's length: two at 200 and one at 100 make 500. A
    // run of n thus pays n * n * 100, the same square by which the medal target counts cages.
    EXPECT_EQ(play.getPlayerState()->getLevelScore(), 2 * 200 + 100);
    // A run of two is a combo; a run of one is not.
    EXPECT_EQ(newSplatTexts(play), (std::vector<std::string> { "200", "200", "Combo\\n2X", "100" }));
    EXPECT_EQ(play.getPlayerState()->getBestChain(), 2);
    // The follower of the other colour is still behind the hero, so the chain is let go before the
    // kit is torn down.
    hero->detachChain();
}

// What each scoring event pays: to the score always, to the level's score (the medal's) only where it counts,
// to the HUD at once or when its splat has flown, and the splat that shows it. The zap doubles the hero's
// next zap.
TEST(PlayScoring, EachEventPaysItsPointsWhereTheyCountAndShowsThem)
{
    PlayKit kit(kOpenRoom);
    standingHero(kit);
    game::PlayController& play = kit.controller();
    giveSplats(kit);
    // The monster is not filed with the controller; it merely serves as the argument of the
    // scoring calls, and this reference keeps it alive for all the cases.
    Ref<game::GenericZoog> zoog = new game::GenericZoog(&play);
    const Vec2 at = kit.centreOf('.');
    // The cases share one play, so their order matters: the zap reward goes 250, 500, 1000 because
    // each one doubles the next. The bombed monster after them still pays a flat 500, untouched by
    // that doubling.
    const struct {
        const char* what;
        std::function<void()> event;
        int32_t points;
        bool forLevel;
        int32_t hudAtOnce;
        std::vector<std::string> splats;
    } cases[] = {
        { "the first zap", [&] { play.onMonsterZapped(zoog.get()); }, 250, false, 0, { "250" } },
        { "the second zap, doubled", [&] { play.onMonsterZapped(zoog.get()); }, 500, false, 0, { "500" } },
        { "the third zap, doubled again", [&] { play.onMonsterZapped(zoog.get()); }, 1000, false, 0,
            { "1000" } },
        { "a bombed monster", [&] { play.onMonsterBombed(zoog.get()); }, 500, false, 0, { "500" } },
        { "a chain counter's bonus", [&] { play.awardChainBonusAtCell(kit.cellOf('.')); }, 500, true, 500,
            { "CHAIN BONUS!\\n500" } },
        { "a jewel", [&] { play.onJewelPickup(75, at); }, 75, false, 0, { "75" } },
    };
    game::PlayerState& player = *play.getPlayerState();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The totals run on from case to case, so each check is made on the difference from these
        // readings.
        const int32_t score = player.getScore(), levelScore = player.getLevelScore();
        const int32_t hud = play.getHud()->getTargetScore();
        c.event();
        EXPECT_EQ(player.getScore(), score + c.points);
        EXPECT_EQ(player.getLevelScore(), levelScore + (c.forLevel ? c.points : 0));
        EXPECT_EQ(play.getHud()->getTargetScore(), hud + c.hudAtOnce);
        // Reading the texts also removes the splats. Points still on their way thus do not reach
        // the HUD during a later case and upset its reading.
        EXPECT_EQ(newSplatTexts(play), c.splats);
    }
}

// A monster whose state does not let it catch (a tunnel monster under ground, say) meets followers harmlessly.
TEST(PlayCollisions, AMonsterThatMayNotCatchLeavesTheFollowersItMeets)
{
    PlayKit kit(kOpenRoom);
    standingHero(kit);
    game::PlayController& play = kit.controller();
    const Vec2 at = play.getMaze()->cellToPixel(engine::Point { 3, 1 });
    add(kit, new StandInFollower(&play, kit.log, "free", at));
    auto* monster = add(kit, new StandInMonster(&play, kit.log, "monster", at));
    // The setting is otherwise that of the plain case in the catching test, where the follower is
    // recaged, so this flag alone accounts for the empty log.
    monster->catches = false;
    play.testCollisions();
    EXPECT_EQ(*kit.log, std::vector<std::string> {});
}

} // namespace
