// The followers' part of the shipped data: every picture, sound and effect the followers, the bonus
// followers and the homes look up; the cages and homes of the shipped levels (every cage's colour has a
// home, all of them reachable from the hero's start); and the first level drawn with its cages, homes and
// a short chain into the build tree for a look by eye.

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <set>
#include <string>

#include "DataTree.h"
#include "ShippedLevel.h"
#include "ShippedTree.h"
#include "engine/core/StringUtils.h"
#include "engine/graphics/MemoryBitmap.h"
#include "engine/graphics/SoftRenderContext.h"
#include "engine/ui/ParticleSystem.h"
#include "game/creatures/FollowStates.h"
#include "game/creatures/FollowWimbit.h"
#include "game/creatures/HeroWimbit.h"
#include "game/creatures/MonsterClasses.h"
#include "game/creatures/MonsterManifest.h"
#include "game/creatures/PathFinder.h"
#include "game/play/PlayController.h"
#include "game/world/CageSpawner.h"
#include "game/world/GameScreen.h"
#include "game/world/GameServices.h"
#include "game/world/GameTheme.h"
#include "game/world/WimbitHome.h"

namespace {

using engine::Point;
using engine::Ref;
namespace fs = std::filesystem;

// Name parts that are joined into resource names, so the spelling and capitals matter. "None" is
// looked up like the others.
const char* const kColours[] = { "Green", "Blue", "Purple", "Yellow", "None" };
const char* const kLevels[] = { "res/levels/meadow01.xml", "res/levels/meadow02.xml", "res/levels/meadowBonus01.xml" };

class ShippedFollowers : public ::testing::Test, protected test::ShippedWorld {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openWorld("res/Themes/wimbitTheme.xml"));
        game.heroName = "Derad";
        // The services instance is a plain pointer to a member of this fixture. The hero's name is
        // filled in first, so it is there for whatever asks through the instance.
        game::GameServices::setInstance(&game);
    }

    void TearDown() override
    {
        // Cleared before the fixture is destroyed, or the instance would point at a dead object
        // when the next test begins.
        game::GameServices::setInstance(nullptr);
        closeTree();
    }

    // Builds a controller and gives it its themes and manifest before the level is loaded. The
    // failure check is EXPECT because ASSERT needs a function that returns void, so a caller gets
    // the controller even if loading failed. The caller must hold the screen for as long as it
    // uses the controller.
    Ref<game::PlayController> load(const std::string& path, game::GameScreen* screen)
    {
        Ref<game::PlayController> play = new game::PlayController(screen);
        play->setTheme(world.get());
        play->setCreatureTheme(creatures.get());
        play->setMonsterManifest(manifest.get());
        EXPECT_TRUE(play->loadLevel(path)) << path;
        return play;
    }

    test::ShippedGame game;
};

TEST_F(ShippedFollowers, EveryNameTheFollowersAndHomesLookUpIsThere)
{
    for (const char* colour : kColours) {
        const std::string c = colour;
        // For Green this looks up trappedGreen0, trappedGreen1, followGreenN to followGreenW,
        // homeGreen and homeActiveGreen.
        for (const std::string& name : { "trapped" + c + "0", "trapped" + c + "1", "follow" + c + "N", "follow" + c + "E",
                 "follow" + c + "S", "follow" + c + "W", "home" + c, "homeActive" + c })
            EXPECT_NE(creatures->getImage(name), nullptr) << name;
        // The Ref takes the newly made effect and lets it go once the check is over.
        EXPECT_NE(Ref<engine::ParticleSystem>(creatures->createParticleEffect("freeFx" + c)), nullptr) << c;
    }
    for (const char* name : { "bubbleCage", "wimbitBomb" })
        EXPECT_NE(creatures->getImage(name), nullptr) << name;
    EXPECT_NE(Ref<engine::ParticleSystem>(creatures->createParticleEffect("freeFxRetro")), nullptr);
    for (int frame = 0; frame < 5; ++frame) {
        // Makes BubblePop0 to BubblePop4. These are checked as .jpg files on disk and not through
        // the theme.
        const std::string stem = engine::formatChecked("res/Themes/Wimbits/BubblePop%d", { frame });
        EXPECT_TRUE(fs::exists(paths.tree / (stem + ".jpg"))) << stem;
    }
    for (const char* name : { "ottumSpawn", "wimbitBreakFree1", "wimbitBreakFree2", "bubblePop", "wimbitCaged1",
             "wimbitCaged2", "wimbitCaged3", "ottumBombed1", "ottumBombed2", "ottumBombed3", "wimbitFreeChime",
             "comboChime", "wimbitFreed1", "wimbitFreed2", "wimbitFreed3", "wimbitFreed4", "wimbitFreed5",
             "wimbitFreed6", "jewelPickup", "freeLife" })
        EXPECT_NE(creatures->getSound(name), nullptr) << name;
    // From here on the names are looked up in the world theme, no longer in the creature theme.
    EXPECT_NE(world->getImage("oneUpBase"), nullptr);
    EXPECT_NE(world->getFont("splatFont"), nullptr);
    for (const char* name : { "bombFuse", "zoogBombExplode" })
        EXPECT_NE(Ref<engine::ParticleSystem>(world->createParticleEffect(name)), nullptr) << name;
    for (const char* name : { "bonusBombSpawn", "bonusBombBlink", "bombWarningLoop", "bombExplode" })
        EXPECT_NE(world->getSound(name), nullptr) << name;
    expectNothingLogged("the follower names");
}

TEST_F(ShippedFollowers, EveryLevelCanBeWonByLeadingEachColourHome)
{
    for (const char* path : kLevels) {
        SCOPED_TRACE(path);
        // Declared before the controller, so it is destroyed after it at the end of each round.
        Ref<game::GameScreen> screen = new game::GameScreen;
        Ref<game::PlayController> play = load(path, screen.get());
        ASSERT_NE(play->getPlayer(), nullptr);
        game::PathFinder finder;
        // The finder is fitted to this level's maze before any search; each level gets a new one.
        finder.resizeToMaze(*play->getMaze());
        const Point start = play->getPlayer()->getCell();
        std::set<game::FollowerColor> cageColours;
        std::set<game::FollowerColor> homeColours;
        std::set<int32_t> types;
        for (const auto& object : play->getCageSpawners()) {
            auto* cage = dynamic_cast<game::CageSpawner*>(object.get());
            ASSERT_NE(cage, nullptr);
            types.insert(static_cast<int32_t>(cage->getType()));
            // Only cages of type 0 add a colour that needs a home. The other types are noted in
            // the set of types alone.
            if (static_cast<int32_t>(cage->getType()) == 0)
                cageColours.insert(cage->getColor());
            EXPECT_NE(finder.findPath(start, cage->getCell()), nullptr) << cage->getCell().x << "," << cage->getCell().y;
            EXPECT_TRUE(play->getMaze()->isSpawnCell(cage->getCell()));
        }
        for (const auto& object : play->getHomes()) {
            auto* home = dynamic_cast<game::WimbitHome*>(object.get());
            ASSERT_NE(home, nullptr);
            homeColours.insert(home->getColor());
            EXPECT_NE(finder.findPath(start, home->getCell()), nullptr) << home->getCell().x << "," << home->getCell().y;
        }
        EXPECT_GE(cageColours.size(), 2u);
        // Equality works both ways: a cage colour without a home fails, and so does a home whose
        // colour no cage holds.
        EXPECT_EQ(cageColours, homeColours);
        // A set counts each type as 0 or 1 however many cages have it. A bonus level must
        // therefore have both types, 1 + 1 = 2, and an ordinary level neither; three cages of type
        // 1 and none of type 2 give 1 and fail.
        EXPECT_EQ(types.count(1) + types.count(2), play->isBonusLevel() ? 2u : 0u);
        play->clearObjects();
        play->setTheme(nullptr);
    }
    expectNothingLogged("the shipped levels");
}

TEST_F(ShippedFollowers, FirstLevelIsDrawnWithCagesHomesAndAChain)
{
    Ref<game::GameScreen> screen = new game::GameScreen;
    screen->loadLayout("res/screenLayouts/normalGameLayout.xml");
    Ref<game::PlayController> play = load("res/levels/meadow01.xml", screen.get());
    screen->setTheme(world.get());
    // Needs the loaded level, since the decorations come from the controller.
    screen->renderMaze(&play->getDecos());
    std::vector<game::FollowWimbit*> followers;
    // Walks a copy of the list, so the loop holds even if spawning changes the controller's own
    // list, and the copied references keep the cages alive. Followers end up at the same index as
    // their cages, with null where the cast fails.
    for (const Ref<game::CageSpawner>& cage : std::vector<Ref<game::CageSpawner>>(play->getCageSpawners()))
        followers.push_back(dynamic_cast<game::FollowWimbit*>(play->spawnFollower(cage.get(), 0.05f)));
    play->spawnHero();
    game::HeroWimbit* hero = play->getHero();
    // Puts the hero at (6,1), directly beside the cage at (6,2) whose follower is released below.
    hero->spawn(play.get(), Point { 6, 1 });
    // Sets the moving state directly instead of waiting for the hero to reach it.
    hero->setState(hero->getMoveState());
    engine::FrameEvent frame;
    frame.elapsed = 1.0f / 30.0f;
    // A third of a second for the new objects to settle, with no collision tests yet.
    for (int i = 0; i < 10; ++i) {
        play->updateObjects(frame);
        screen->update(frame);
    }
    // The cage at (6,2) joins the hero; the green home shows that the chain holds its colour.
    ASSERT_NE(followers[1], nullptr);
    followers[1]->releaseFromCage(hero);
    // Two seconds of play, now with collisions tested after the objects move and before the screen
    // updates.
    for (int i = 0; i < 60; ++i) {
        play->updateObjects(frame);
        play->testCollisions();
        screen->update(frame);
    }
    EXPECT_EQ(hero->getFollower(), followers[1]);
    // Compares the text of the state's name, not the pointers.
    EXPECT_STREQ(followers[1]->currentState()->getName(), "follow state");
    // Taken by position: the test relies on the green home being first in the level's list.
    auto* greenHome = dynamic_cast<game::WimbitHome*>(play->getHomes().front().get());
    ASSERT_NE(greenHome, nullptr);
    EXPECT_TRUE(greenHome->isActive());

    Ref<engine::MemoryBitmap> out = new engine::MemoryBitmap;
    out->allocate(640, 480);
    Ref<engine::SoftRenderContext> context = new engine::SoftRenderContext(out.get());
    screen->draw(*context);
    // The folder must exist before the picture is written into it.
    fs::create_directories(paths.data / "sheets");
    const fs::path png = paths.data / "sheets" / "meadow01Followers.png";
    test::writePng(png, *out);
    std::cout << "[ picture  ] " << png.string() << "\n";
    // A blue cage at (0,7): its follower's blue body shows through the bubble.
    const uint32_t blue = test::pixelAt(*out, 6 + 23, 6 + 7 * 47 + 23);
    // Only blue against red is compared, so the bubble's tint may shift the exact shade without
    // failing the test.
    EXPECT_GT(test::blue(blue), test::red(blue)) << std::hex << (blue & 0xFFFFFF);
    play->clearObjects();
    play->setTheme(nullptr);
}

} // namespace
