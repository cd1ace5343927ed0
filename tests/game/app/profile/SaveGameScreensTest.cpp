/*
 * Checks how saved progress turns into what two menu screens show: the welcome texts with their
 * medal counts, and the buttons of the level chooser. Each test starts from one stored profile,
 * Ann, changes a SaveGame in memory and lets a fill function write into components registered by
 * name. The results are read back from those same components, so they have to be registered before
 * the fill. The chooser test also writes a small manifest to disk and builds a theme.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "ProfileStore.h"
#include "engine/graphics/MemoryBitmap.h"
#include "engine/ui/Image.h"
#include "engine/ui/ImageButton.h"
#include "engine/ui/Selector.h"
#include "engine/ui/TextItem.h"
#include "engine/ui/TransitionScreen.h"
#include "game/app/profile/SaveGame.h"
#include "game/app/profile/SaveGameScreens.h"
#include "game/world/LevelManifest.h"
#include "game/world/Theme.h"

using namespace game;

namespace {

class MenuTexts : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(users.open(test::kCompany, test::kProduct));
        engine::Ref<UserProfile> ann = new UserProfile("Ann");
        ASSERT_TRUE(users.addUser(ann.get()));
        save->attach(&users);
        // textOf() uses the result of find() without a check, so a name read by a test has to be
        // in this list.
        for (const char* name : { "welcomeMessageName", "welcomeMessage", "bronzeCountText", "silverCountText",
                 "goldCountText", "platinumCountText" }) {
            engine::Ref<engine::TextItem> text = new engine::TextItem;
            menu->addChild(text.get());
            menu->registerComponent(text.get(), name);
        }
    }
    std::string textOf(const char* name)
    {
        return menu->find<engine::TextItem>(name)->getText();
    }

    // Members are built in this order and destroyed in reverse, so the application and the store
    // outlive the users and the save that work on them.
    test::FakeApp app;
    test::ProfileStore store;
    UserManager users;
    engine::Ref<SaveGame> save = new SaveGame;
    engine::Ref<engine::TransitionScreen> menu = new engine::TransitionScreen;
};

TEST_F(MenuTexts, ANewUserIsWelcomedWithNoMedals)
{
    fillWelcomeTexts(*menu, *save, "Hello new", "Welcome back");
    EXPECT_EQ(textOf("welcomeMessageName"), "Ann");
    EXPECT_EQ(textOf("welcomeMessage"), "Hello new");
    // A count is padded to two digits behind the x: 0 reads x00 and 2 reads x02.
    for (const char* name : { "bronzeCountText", "silverCountText", "goldCountText", "platinumCountText" })
        EXPECT_EQ(textOf(name), "x00") << name;
}

TEST_F(MenuTexts, MedalsOfBothModesAreCountedAndNormalProgressMakesAReturningUser)
{
    // One silver medal in each mode must add up to x02; a count of a single mode would give x01.
    save->setLevelMedal(GameMode::Normal, 0, game::Medal::Silver);
    save->setLevelMedal(GameMode::Retro, 3, game::Medal::Silver);
    save->setLevelMedal(GameMode::Retro, 4, game::Medal::Platinum);
    save->raiseMaxLevel(GameMode::Retro, 5);
    fillWelcomeTexts(*menu, *save, "Hello new", "Welcome back");
    EXPECT_EQ(textOf("welcomeMessage"), "Hello new") << "only the normal mode's progress counts";
    EXPECT_EQ(textOf("silverCountText"), "x02");
    EXPECT_EQ(textOf("platinumCountText"), "x01");
    EXPECT_EQ(textOf("bronzeCountText"), "x00");
    save->raiseMaxLevel(GameMode::Normal, 1);
    fillWelcomeTexts(*menu, *save, "Hello new", "Welcome back");
    EXPECT_EQ(textOf("welcomeMessage"), "Welcome back");
}

TEST_F(MenuTexts, TheLevelChooserOpensTheReachedSetsThatTheManifestHas)
{
    const std::string folder = store.folder() + "/data/";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "manifest.xml") << "<levelManifest><theme path=\"t.xml\"/><level path=\"a.xml\"/>"
                                              "<level path=\"b.xml\"/><level path=\"c.xml\"/></levelManifest>";
    // The manifest can then be loaded by its bare name from the test's own folder.
    app.setBaseDirectory(folder);
    app.setUseDiskFiles(true);
    engine::Ref<LevelManifest> manifest = new LevelManifest;
    ASSERT_TRUE(manifest->load("manifest.xml"));

    engine::Ref<Theme> theme = new Theme;
    for (const char* image : { "levelSet1", "levelSet1Hi", "levelSet2", "levelSet2Hi", "levelSet4", "levelSet4Hi",
             "levelSetLocked" }) {
        engine::Ref<engine::MemoryBitmap> bitmap = new engine::MemoryBitmap;
        bitmap->allocate(4, 4);
        app.addImage(bitmap.get(), image);
        theme->addImage(image, image, 0);
    }
    engine::Ref<engine::TransitionScreen> chooser = new engine::TransitionScreen;
    std::vector<engine::Ref<engine::ImageButton>> buttons;
    for (int32_t set = 1; set <= 4; ++set) {
        buttons.push_back(new engine::ImageButton);
        chooser->addChild(buttons.back().get());
        chooser->registerComponent(buttons.back().get(), "levelSet" + std::to_string(set));
    }
    // Sets count from 1 and the vector from 0. The result is null when the selected item is not an
    // image.
    auto shows = [&](int32_t set) -> engine::Bitmap* {
        auto* up = dynamic_cast<engine::Image*>(buttons[static_cast<size_t>(set - 1)]->getSelector()->getSelected());
        return up ? up->getBitmap() : nullptr;
    };

    // Level 4 is reached but the manifest ends at 3, so set 4 stays locked while sets 1 and 2
    // open.
    save->raiseMaxLevel(GameMode::Normal, 4);
    fillLevelChooser(*chooser, *save, GameMode::Normal, "", *manifest, *theme);
    EXPECT_EQ(shows(1), theme->getImage("levelSet1"));
    EXPECT_EQ(shows(2), theme->getImage("levelSet2"));
    EXPECT_EQ(shows(4), theme->getImage("levelSetLocked")) << "the manifest has three levels";

    // The raise to 4 was not saved, so the new SaveGame starts with nothing reached and even set 1
    // is locked.
    save = new SaveGame;
    save->attach(&users);
    fillLevelChooser(*chooser, *save, GameMode::Normal, "Nobody", *manifest, *theme);
    EXPECT_EQ(shows(1), theme->getImage("levelSetLocked"));
    // The name now matches the active user, which opens the sets without any progress.
    fillLevelChooser(*chooser, *save, GameMode::Normal, "Ann", *manifest, *theme);
    EXPECT_EQ(shows(2), theme->getImage("levelSet2"));
}

} // namespace
