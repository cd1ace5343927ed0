// The moments of play when several things show at once, on the shipped layouts, themes and a shipped level,
// checked at every frame of 1/30 s: the level start from the board to GO!, a run of three followers led
// home at once (in the maze's middle and on its top row by the HUD), a chain of three walked into a home of
// a side column and into one of a middle column as a player leads it, the ALL CLEAR letters over the last
// delivery, the 1-Up notice where the hero stands, and the level-end panel over the maze and HUD with its
// medal tags. At no frame may two texts overlap, a text of the play lie over the HUD, or a notice or splat
// leave the maze's area, but for the score points flying to the HUD's score.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/ui/Container.h"
#include "engine/ui/Fader.h"
#include "engine/ui/ScreenLayoutLoader.h"
#include "game/app/between/LevelEndNormalScreen.h"
#include "game/creatures/HeroWimbit.h"
#include "game/creatures/MonsterClasses.h"
#include "game/creatures/MonsterManifest.h"
#include "game/data/DataTree.h"
#include "game/play/PlayController.h"
#include "game/play/PlayStates.h"
#include "game/world/GameHud.h"
#include "game/world/GameScreen.h"
#include "game/world/GameTheme.h"
#include "game/world/Maze.h"
#include "game/world/PlayerState.h"
#include "game/world/CageSpawner.h"
#include "game/world/WimbitHome.h"
#include "game/world/StringTable.h"
#include "support/FakeApp.h"
#include "support/NullRunHost.h"
#include "support/PlayKit.h"
#include "support/ScreenCheck.h"

namespace {

using engine::Ref;

constexpr float kFrame = 1.0f / 30.0f;
// The arrow keys' virtual key codes, as the window hands them to the play.
constexpr int32_t kLeftKey = 37;
constexpr int32_t kUpKey = 38;
constexpr int32_t kRightKey = 39;
constexpr int32_t kDownKey = 40;
// Enough faults to see what went wrong at a moment without a page of them for every frame after it.
constexpr size_t kFaultsShown = 12;

// The game's services with the shipped texts, so that the HUD shows what a player reads.
class ShippedTexts : public test::RecordingGame {
public:
    std::string getString(const std::string& name) const override { return strings->getString(name); }

    Ref<game::StringTable> strings = new game::StringTable;
};

class ShippedMoments : public ::testing::Test, public test::NullRunHost {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(std::filesystem::exists(paths.tree / "res/levels/meadow01.xml"))
            << "the data tree is built with the tests";
        app.setBaseDirectory(paths.tree.string() + "/");
        app.setUseDiskFiles(true);
        engine::ScreenLayoutLoader::install();
        game.strings->load("res/menuAssets/menuStrings.xml");
        base->load("res/Themes/baseTheme.xml");
        menu->load("res/Themes/menuTheme.xml");
        menu->setParent(base.get());
        world->load("res/Themes/meadowTheme.xml");
        world->setParent(base.get());
        ASSERT_TRUE(monsters->load(game::MonsterManifest::kPath, game::monsterClassLookup()));
        ASSERT_TRUE(screen->loadLayout("res/screenLayouts/normalGameLayout.xml"));
        screen->setVisible(true);
        play = new game::PlayController(screen.get());
        play->setTheme(world.get());
        play->setMonsterManifest(monsters.get());
        play->createHud("res/screenLayouts/normalGameHUD.xml");
        play->buildStartScreens();
        ASSERT_TRUE(play->loadLevel("res/levels/meadow01.xml"));
        ASSERT_NE(play->getHud(), nullptr);
        const game::Maze* maze = play->getMaze();
        ASSERT_NE(maze, nullptr);
        const engine::Point offset = maze->getGridOffset();
        const float cell = static_cast<float>(maze->getCellSize());
        mazeArea = engine::RectF(static_cast<float>(offset.x), static_cast<float>(offset.y),
            static_cast<float>(offset.x) + cell * static_cast<float>(maze->getWidth()),
            static_cast<float>(offset.y) + cell * static_cast<float>(maze->getHeight()));
        root->addChild(screen.get());
    }

    void TearDown() override
    {
        // No sound plays here; a missing picture or layout element would leave a moment unchecked.
        for (const std::string& line : app.takeLog())
            if (line.find("Splat") != std::string::npos || line.find("ScreenLayoutLoader") != std::string::npos)
                ADD_FAILURE() << "logged: " << line;
        if (play)
            play->clearObjects();
        engine::ScreenLayoutLoader::install();
    }

    game::Theme* getMenuTheme() const override { return menu.get(); }
    game::GameMode getMode() const override { return game::GameMode::Normal; }
    int32_t heroScoreTarget() override { return 2000; }
    game::Medal getCurrentLevelMedal() override { return game::Medal::None; }
    void onCommand(const std::string&) override { }

    engine::Vec2 cellCentre(int32_t x, int32_t y) const
    {
        const game::Maze* maze = play->getMaze();
        const float cell = static_cast<float>(maze->getCellSize());
        return { mazeArea.left + cell * (static_cast<float>(x) + 0.5f), mazeArea.top + cell * (static_cast<float>(y) + 0.5f) };
    }

    // One frame as the game runs it, and the check of what it shows; the faults that name a part given as
    // free to leave the maze are not counted.
    void frame(const std::string& where, bool controller = true, const std::vector<std::string>& mayLeave = {})
    {
        engine::FrameEvent event;
        event.elapsed = kFrame;
        if (controller)
            play->update(event);
        root->update(event);
        for (const std::string& fault : test::momentFaults(*root, *play->getHud(), mazeArea)) {
            const bool leaving = fault.find(" is not inside ") != std::string::npos
                && std::any_of(mayLeave.begin(), mayLeave.end(),
                    [&](const std::string& part) { return fault.rfind(part, 0) == 0; });
            if (leaving)
                continue;
            if (++faults <= kFaultsShown)
                ADD_FAILURE() << where << " at " << time << " s: " << fault;
        }
        time += kFrame;
    }

    // The level from its start board through the countdown to play, every frame checked.
    void startPlaying()
    {
        play->startLevel();
        bool counted = false;
        for (int32_t i = 0; i < 30 * 30; ++i) {
            frame("the level start");
            const game::PlayState* state = play->flow().current();
            const std::string name = state ? state->getName() : "";
            counted = counted || name == "CountdownState";
            if (counted && name == "PlayingState")
                break;
        }
        EXPECT_TRUE(counted) << "the countdown ran";
        ASSERT_NE(play->flow().current(), nullptr);
        EXPECT_STREQ(play->flow().current()->getName(), "PlayingState");
    }

    // A chain walked into a home as a player leads it, before the level starts: the hero starts on the first
    // cell of a straight path and walks along it (its edges opened) to the home at its end, through the three
    // cages of the home's colour at the start of the path, so that the three followers have closed up to the
    // chain's own spacing when it arrives. The level's cages of that colour on the path are among the three.
    void prepareWalk(const engine::Point& start, const engine::Point& home, game::FollowerColor color,
        const std::vector<engine::Point>& cages)
    {
        ASSERT_TRUE(start.x == home.x || start.y == home.y) << "a straight path";
        game::Maze* maze = play->getMaze();
        const engine::Point step { home.x > start.x ? 1 : (home.x < start.x ? -1 : 0),
            home.y > start.y ? 1 : (home.y < start.y ? -1 : 0) };
        for (engine::Point cell = start; cell != home; cell = { cell.x + step.x, cell.y + step.y })
            maze->setEdgeType(cell, { cell.x + step.x, cell.y + step.y }, game::EdgeType::Open);
        ASSERT_NE(play->getPlayer(), nullptr);
        play->getPlayer()->setCell(start);
        game::WimbitHome* target = nullptr;
        for (const Ref<game::GridObject>& object : play->getObjects())
            if (auto* found = dynamic_cast<game::WimbitHome*>(object.get()); found && found->getColor() == color)
                target = found;
        ASSERT_NE(target, nullptr) << "the level has a home of the colour";
        target->setCell(home);
        for (const engine::Point& cell : cages) {
            Ref<game::CageSpawner> cage = new game::CageSpawner(play.get());
            cage->setColorAndType(color, game::CageType::Ordinary);
            play->addObject(cage.get());
            cage->setCell(cell);
        }
        walkKey = step.x > 0 ? kRightKey : step.x < 0 ? kLeftKey : step.y > 0 ? kDownKey : kUpKey;
    }

    // The walk and the delivery at its end, every frame checked, until the delivery's splats are gone.
    void walkHome(const std::string& where)
    {
        startPlaying();
        play->onKeyDown(walkKey);
        int32_t delivered = -1;
        for (int32_t i = 0; i < 30 * 12 && (delivered < 0 || i < delivered + 45); ++i) {
            frame(where);
            if (delivered < 0 && play->getPlayerState()->getLevelScore() > 0) {
                delivered = i;
                EXPECT_EQ(play->getPlayerState()->getLevelScore(), 900) << where << ": a run of three";
            }
        }
        EXPECT_GE(delivered, 0) << where << ": the chain reached the home";
    }

    // Every follower of a run of three is freed at once with its score splat, the middle one with the combo.
    void deliverThree(int32_t x, int32_t y, const std::string& where)
    {
        for (int32_t i = 0; i < 3; ++i)
            play->showScoreSplat(300, cellCentre(x + i, y), game::FollowerColor::Blue);
        play->showComboSplat(3, cellCentre(x + 1, y), game::FollowerColor::Blue);
        time = 0.0f;
        for (int32_t i = 0; i < 45; ++i)
            frame(where, false);
    }

    const test::DataPaths paths;
    test::FakeApp app;
    ShippedTexts game;
    Ref<game::Theme> base = new game::Theme;
    Ref<game::Theme> menu = new game::Theme;
    Ref<game::GameTheme> world = new game::GameTheme;
    Ref<game::MonsterManifest> monsters = new game::MonsterManifest;
    Ref<engine::Container> root = new engine::Container;
    Ref<game::GameScreen> screen = new game::GameScreen;
    Ref<game::PlayController> play;
    engine::RectF mazeArea { 0.0f, 0.0f, 0.0f, 0.0f };
    int32_t walkKey = 0;
    float time = 0.0f;
    size_t faults = 0;
};

TEST_F(ShippedMoments, TheLevelStartShowsEveryTextClearOfTheOthersAtEveryFrame)
{
    startPlaying();
    EXPECT_EQ(faults, 0u);
}

// The last runs of followers home end the level: their splats still fly, by the HUD, in a corner and in the
// middle with a combo, while ALL CLEAR is spelt over the maze and its letters burst.
TEST_F(ShippedMoments, TheAllClearLettersShowInsideTheMazeClearOfTheLastDeliveriesAtEveryFrame)
{
    startPlaying();
    const int32_t width = play->getMaze()->getWidth();
    const int32_t height = play->getMaze()->getHeight();
    for (int32_t i = 0; i < 3; ++i) {
        play->showScoreSplat(300, cellCentre(width - 3 + i, 0), game::FollowerColor::Blue);
        play->showScoreSplat(200, cellCentre(i, height - 1), game::FollowerColor::Blue);
    }
    play->showComboSplat(3, cellCentre(width - 2, 0), game::FollowerColor::Blue);
    for (int32_t i = 0; i < 3; ++i)
        play->showScoreSplat(100, cellCentre(width / 2 - 1 + i, height / 2), game::FollowerColor::Blue);
    play->showComboSplat(3, cellCentre(width / 2, height / 2), game::FollowerColor::Blue);
    play->flow().setState(new game::LevelClearState(*play));
    time = 0.0f;
    bool spelt = false;
    for (int32_t i = 0; i < 30 * 6; ++i) {
        frame("ALL CLEAR over the last deliveries");
        for (const test::DrawnPart& part : test::drawnParts(*root))
            spelt = spelt || (part.isText && part.banner && part.what == "A");
    }
    EXPECT_TRUE(spelt) << "the letters were seen";
    EXPECT_EQ(faults, 0u);
}

// An extra life shows its notice where the hero stands, clear of the HUD and of the score points flying off
// from the same spot. It rises 60 px from there: over a cell of the maze's edge it passes beyond the maze,
// and from the top row out of the window, but it still overlaps nothing.
TEST_F(ShippedMoments, TheOneUpNoticeShowsWhereTheHeroStandsClearOfTheSplatsAtEveryFrame)
{
    startPlaying();
    ASSERT_NE(play->getHero(), nullptr);
    const int32_t width = play->getMaze()->getWidth();
    const int32_t height = play->getMaze()->getHeight();
    const struct {
        const char* where;
        int32_t x, y;
        bool splat;
        bool edge;
    } cases[] = {
        { "a 1-Up in the middle", width / 2, height / 2, false, false },
        { "a 1-Up on the top row", width / 2, 0, false, true },
        { "a 1-Up in the bottom left corner", 0, height - 1, false, true },
        { "a 1-Up over the splat of the follower behind the hero", width / 2, height / 2, true, false },
    };
    const std::vector<std::string> notice = { "text \"1-Up!\"", "picture oneUpSplatBg" };
    for (const auto& c : cases) {
        play->getHero()->setPosition(cellCentre(c.x, c.y));
        if (c.splat)
            play->showScoreSplat(300, cellCentre(c.x, c.y + 1), game::FollowerColor::Blue);
        play->grantExtraLife();
        time = 0.0f;
        bool shown = false;
        for (int32_t i = 0; i < 60; ++i) {
            frame(c.where, false, c.edge ? notice : std::vector<std::string> {});
            for (const test::DrawnPart& part : test::drawnParts(*root))
                shown = shown || (part.isText && part.banner && part.what == "1-Up!");
        }
        EXPECT_TRUE(shown) << c.where << ": the notice was seen";
    }
    EXPECT_EQ(faults, 0u);
}

TEST_F(ShippedMoments, ThreeFollowersHomeAtOnceShowReadableSplatsInsideTheMaze)
{
    const int32_t width = play->getMaze()->getWidth();
    const int32_t height = play->getMaze()->getHeight();
    deliverThree(width / 2 - 1, height / 2, "three followers home in the middle");
    deliverThree(width - 3, 0, "three followers home on the top row by the HUD");
    deliverThree(0, height - 1, "three followers home in the bottom left corner");
    EXPECT_EQ(faults, 0u);
}

// A chain walked down the left column into the blue home in the bottom left corner (the level's blue cage on
// the way brought to the top of the column): the points of the run start a follower's spacing apart and the
// combo badge stands on the side column, all inside the maze.
TEST_F(ShippedMoments, AChainWalkedIntoASideColumnHomeShowsItsPointsApartAndItsBadgeInsideTheMaze)
{
    for (const Ref<game::GridObject>& object : play->getObjects())
        if (dynamic_cast<game::CageSpawner*>(object.get()) && object->getCell() == engine::Point { 0, 7 })
            object->setCell({ 0, 3 });
    prepareWalk({ 0, 0 }, { 0, 9 }, game::FollowerColor::Blue, { { 0, 1 }, { 0, 2 } });
    walkHome("a chain of three into a home on the left column");
    EXPECT_EQ(faults, 0u);
}

// A chain walked along a row into the green home brought to a middle column: the points of the run start
// side by side, a follower's spacing apart.
TEST_F(ShippedMoments, AChainWalkedIntoAMiddleColumnHomeShowsItsPointsApartAndItsBadgeInsideTheMaze)
{
    prepareWalk({ 0, 4 }, { 6, 4 }, game::FollowerColor::Green, { { 1, 4 }, { 2, 4 }, { 3, 4 } });
    walkHome("a chain of three along a row into a home in the middle");
    EXPECT_EQ(faults, 0u);
}

TEST_F(ShippedMoments, TheLevelEndPanelLeavesTheHudInSightAndItsTagsClearOfTheButton)
{
    Ref<game::LevelEndNormalScreen> end = new game::LevelEndNormalScreen(*this);
    end->init("res/screenLayouts/levelEndNormal.xml");
    end->setTransitions(new engine::AlphaFader(0.2f), new engine::AlphaFader(0.2f));
    root->addChild(end.get());
    play->getPlayerState()->addScore(123456, true);
    play->getPlayerState()->setMedal(game::Medal::Platinum);
    end->setVisible(true);
    end->start(play.get(), 200);
    end->show();
    for (int32_t i = 0; i < 30 * 8; ++i)
        frame("the level end", false);
    // The HUD's score and portrait stay in sight beside the panel, and the tags keep clear of the button.
    constexpr float kClearance = 6.0f;
    std::vector<engine::RectF> tags, button;
    for (const test::DrawnPart& part : test::drawnParts(*end)) {
        EXPECT_LE(part.rect.right, mazeArea.right + 1.0f) << part.what;
        if (part.what == "NEW BEST!" || part.what == "PERFECT!")
            tags.push_back(part.rect);
        if (part.what == "CONTINUE")
            button.push_back(part.rect);
    }
    ASSERT_EQ(tags.size(), 2u) << "a first platinum shows both tags";
    ASSERT_EQ(button.size(), 1u);
    for (const engine::RectF& tag : tags) {
        const bool apart = tag.right + kClearance <= button[0].left || button[0].right + kClearance <= tag.left
            || tag.bottom + kClearance <= button[0].top || button[0].bottom + kClearance <= tag.top;
        EXPECT_TRUE(apart) << "a medal tag within " << kClearance << " px of CONTINUE";
    }
    root->removeChild(end.get());
    EXPECT_EQ(faults, 0u);
}

} // namespace
