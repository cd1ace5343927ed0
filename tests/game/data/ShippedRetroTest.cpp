// The shipped retro game: its manifest, every level as the retro controller loads it, the end screen's
// layout and the retro splat.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <set>
#include <string>

#include "DataTree.h"
#include "engine/io/AttributeSet.h"
#include "engine/io/XmlContentHandler.h"
#include "engine/ui/Container.h"
#include "engine/ui/ScreenLayoutLoader.h"
#include "engine/ui/SplatFactory.h"
#include "engine/ui/TextItem.h"
#include "game/app/between/RetroEndScreen.h"
#include "game/play/RetroController.h"
#include "game/world/CageSpawner.h"
#include "game/world/GameScreen.h"
#include "game/world/GameTheme.h"
#include "game/world/LevelManifest.h"
#include "support/FakeApp.h"
#include "support/NullRunHost.h"

namespace {

using engine::Ref;

// The actions of the buttons of a layout file, and how many elements of a name a level file holds.
class ElementCounter : public engine::XmlDefaultHandler {
public:
    // Called by the parser at each opening element; nesting is ignored, so counts are totals for
    // the whole file.
    void startElement(const std::string& name, const engine::AttributeSet& attributes) override
    {
        ++counts[name];
        // Leaving out the first letter lets the test match both "Button" and "button" within an
        // element's name.
        if (name.find("utton") != std::string::npos)
            actions.insert(attributes.getString("action", ""));
    }

    // A name that never occurred has no key, so readers ask count() before at(), which throws on a
    // missing key.
    std::map<std::string, int> counts;
    std::set<std::string> actions;
};

// Works on the built data tree through a fake application reading from disk, with no Game
// installed. Each test loads what it needs itself.
class ShippedRetro : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Stops here when the tree is absent, so that one clear message replaces a failed load in
        // each test.
        ASSERT_TRUE(std::filesystem::exists(paths.tree / "res/levels/levelManifestRetro.xml"))
            << "the data tree is built with the tests";
        app.setBaseDirectory(paths.tree.string() + "/");
        app.setUseDiskFiles(true);
        engine::ScreenLayoutLoader::install();
    }

    void TearDown() override { engine::ScreenLayoutLoader::install(); }

    // A file that yields no elements gives empty collections. The checks for forbidden elements
    // would then pass; it is the minimum of one monsterSpawner that fails.
    ElementCounter count(const std::string& file)
    {
        ElementCounter counter;
        app.parseXmlFile(file, &counter);
        return counter;
    }

    const test::DataPaths paths;
    test::FakeApp app;
};

TEST_F(ShippedRetro, EveryLevelHasCagesOfAllFourColoursAndNoHomes)
{
    Ref<game::LevelManifest> manifest = new game::LevelManifest;
    ASSERT_TRUE(manifest->load("res/levels/levelManifestRetro.xml"));
    ASSERT_GT(manifest->getEntryCount(), 0);
    // Entry 0 is used below as the path of the world theme, so its type and file are checked
    // first.
    EXPECT_EQ(manifest->getEntryType(0), game::ManifestEntryType::Theme);
    EXPECT_TRUE(app.fileExists(manifest->getEntryPath(0)));

    Ref<game::Theme> base = new game::Theme;
    base->load("res/Themes/baseTheme.xml");
    Ref<game::GameTheme> world = new game::GameTheme;
    world->load(manifest->getEntryPath(0));
    world->setParent(base.get());
    Ref<game::Theme> creatures = new game::Theme;
    creatures->load("res/Themes/wimbitTheme.xml");

    int32_t levels = 0;
    int previousMonsters = 0;
    // n is a level number from 1, not an entry index: findLevelEntry turns it into one, and a
    // negative answer ends the loop. The bound of 100 keeps the loop finite.
    for (int32_t n = 1; manifest->findLevelEntry(n) >= 0 && n < 100; ++n) {
        const std::string path = manifest->getEntryPath(manifest->findLevelEntry(n));
        SCOPED_TRACE(path);
        ++levels;
        Ref<game::GameScreen> screen = new game::GameScreen;
        Ref<game::RetroController> play = new game::RetroController(screen.get());
        play->setTheme(world.get());
        play->setCreatureTheme(creatures.get());
        ASSERT_TRUE(play->loadLevel(path));
        EXPECT_EQ(play->getType(), game::LevelType::Normal);
        EXPECT_TRUE(play->getHomes().empty());
        std::array<int, 4> perColour {};
        for (const auto& object : play->getCageSpawners()) {
            auto* cage = dynamic_cast<game::CageSpawner*>(object.get());
            ASSERT_NE(cage, nullptr);
            // Fatal, because the colour's index goes straight into a four-element array on the
            // next line.
            ASSERT_TRUE(game::isFollowerColor(cage->getColor()));
            ++perColour[static_cast<size_t>(game::followerColorIndex(cage->getColor()))];
            EXPECT_EQ(static_cast<int32_t>(cage->getType()), 0) << "retro frees plain followers only";
        }
        // Two cages of each of the four colours means at least eight cages in a level.
        for (int colour : perColour)
            EXPECT_GE(colour, 2);
        // Of the devices only freeze and zapper pickups: a colour pop's followers could never be freed here.
        for (const auto& device : play->getDevices()) {
            const std::string name = device->getClassRecord().name;
            EXPECT_TRUE(name == "FreezePickup" || name == "ZoogZapper") << name;
        }
        // Reads the level file a second time, apart from the controller, so a forbidden element is
        // found even if the controller made no object from it.
        const ElementCounter elements = count(path);
        for (const char* forbidden : { "wimbitHome", "wimbitPop", "autoSort", "colorChanger", "chainCounter", "fallIn" })
            EXPECT_EQ(elements.counts.count(forbidden), 0u) << forbidden;
        const int monsters = elements.counts.count("monsterSpawner") ? elements.counts.at("monsterSpawner") : 0;
        // Equal counts are allowed: 3, 3, 4 passes, while 4 followed by 3 fails. The first level
        // needs at least one spawner.
        EXPECT_GE(monsters, std::max(previousMonsters, 1)) << "monsters rise level by level";
        previousMonsters = monsters;
        play->clearObjects();
        play->setTheme(nullptr);
    }
    // Also catches a loop that ended early or never ran, in which case the checks inside it would
    // have proved nothing.
    EXPECT_GE(levels, 15);
}

// The end screen on its own, with no game behind it: no theme, no medal, commands dropped.
class NoGameHost : public test::NullRunHost {
public:
    // The one answer this host gives itself; everything else is inherited from NullRunHost.
    game::GameMode getMode() const override { return game::GameMode::Retro; }
};

TEST_F(ShippedRetro, TheEndLayoutHasItsNamesAndTheLeavingButton)
{
    NoGameHost host;
    Ref<game::RetroEndScreen> screen = new game::RetroEndScreen(host);
    screen->init(game::RetroEndScreen::kLayout);
    EXPECT_NE(screen->find<engine::Container>("heroPortraitGrp"), nullptr);
    EXPECT_NE(screen->find<engine::TextItem>("charBonusText"), nullptr);
    EXPECT_NE(screen->find<engine::TextItem>("totalScoreText"), nullptr);
    // The actions are a set, so 1 means that some button carries this action, not that exactly one
    // does.
    EXPECT_EQ(count(game::RetroEndScreen::kLayout).actions.count("retroEndDone"), 1u);
    // The log is read last, so it covers building the screen, the lookups and the separate parse
    // of the layout.
    EXPECT_TRUE(app.takeLog().empty());
}

TEST_F(ShippedRetro, TheRetroSplatIsDefined)
{
    Ref<engine::SplatFactory> splats = new engine::SplatFactory;
    ASSERT_TRUE(splats->loadDefinitions("res/splats/scoreSplats.xml"));
    const engine::SplatDef* retro = splats->findDefinition("retroScoreSplat");
    // Fatal, since the lines below read through the pointer.
    ASSERT_NE(retro, nullptr);
    EXPECT_FALSE(retro->fontPath.empty());
    // The font path is looked up under the tree set as base directory, so the font must be among
    // the built data.
    EXPECT_TRUE(app.fileExists(retro->fontPath));
}

} // namespace
