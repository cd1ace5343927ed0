/*
 * Checks how the settings are read from one product's registry key, what save() writes back and
 * how the options screen changes them. The fixture empties that key before each test and keeps it
 * open, so a test can put raw values in, build the settings with loaded() and compare the getters
 * with the store. Some values exist twice in the settings, as an engine copy and a game copy, and
 * the tests tell the two apart by their different defaults and by which one survives a save.
 */
#include "game/app/profile/GameSettings.h"

#include <gtest/gtest.h>

#include "engine/core/Ref.h"
#include "engine/platform/RegistryKey.h"
#include "engine/ui/Checkbox.h"
#include "engine/ui/ScreenLayoutLoader.h"
#include "game/app/profile/OptionsMenuScreen.h"
#include "game/data/DataTree.h"
#include "support/FakeApp.h"

namespace {

using engine::Ref;
using engine::RegistryKey;
using game::GameSettings;

// Used both for the key the fixture empties and for the GameSettings under test; if the two
// differed, the tests would read a key nobody resets.
constexpr const char* kProduct = "GameSettingsTest";

class GameSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The parent is opened first because the subkey is deleted through it. Deleting before the
        // second open gives each test an empty key, whatever an earlier test stored.
        Ref<RegistryKey> company = app.openRegistryKey(engine::RegistryRoot::CurrentUser, "Vantaro");
        ASSERT_TRUE(company);
        company->deleteSubkey(kProduct);
        key = app.openRegistryKey(engine::RegistryRoot::CurrentUser, std::string("Vantaro\\") + kProduct);
        ASSERT_TRUE(key);
    }

    // Each call loads a new object, so a second call within a test shows what reached the store
    // and not what the first object remembers.
    Ref<GameSettings> loaded()
    {
        Ref<GameSettings> settings = new GameSettings(kProduct);
        settings->load();
        return settings;
    }

    // Declared before key, so the key opened through it is released first.
    test::FakeApp app;
    Ref<RegistryKey> key;
};

TEST_F(GameSettingsTest, AnEmptyStoreGivesTheDefaults)
{
    Ref<GameSettings> settings = loaded();
    EXPECT_TRUE(settings->isMouseEnabled());
    EXPECT_TRUE(settings->isTipsEnabled());
    EXPECT_TRUE(settings->isHelperArrowsEnabled());
    EXPECT_FALSE(settings->isLinkShown());
    EXPECT_TRUE(settings->getShowLink()) << "the engine's copy reads the shared value with default 1";
    EXPECT_TRUE(settings->isFullScreen());
    EXPECT_EQ(settings->getCrashNoDmpMsg(), "");
    EXPECT_EQ(settings->getCrashDmpMsg(), "");
    EXPECT_EQ(settings->getVisitUrl(), GameSettings::defaultVisitUrl());
    EXPECT_EQ(settings->getLinkImage(), "");
}

TEST_F(GameSettingsTest, TheDumpTextFallsBackToTheOtherCrashText)
{
    key->setString("CrashNoDmpMsg", "Sorry %2");
    Ref<GameSettings> settings = loaded();
    EXPECT_EQ(settings->getCrashNoDmpMsg(), "Sorry %2");
    EXPECT_EQ(settings->getCrashDmpMsg(), "Sorry %2");
}

TEST_F(GameSettingsTest, MistypedValuesReadAsTheirDefaults)
{
    // Each value has the right name but the wrong type. If the text "0" were converted, the mouse
    // would be off, and the text "1" would show the link.
    key->setString("MouseEnabled", "0");
    key->setInt("VisitURL", 7);
    key->setString("ShowLink", "1");
    Ref<GameSettings> settings = loaded();
    EXPECT_TRUE(settings->isMouseEnabled());
    EXPECT_EQ(settings->getVisitUrl(), GameSettings::defaultVisitUrl());
    EXPECT_FALSE(settings->isLinkShown());
}

TEST_F(GameSettingsTest, TheGameCopiesAreWrittenLastSoTheStoreKeepsThem)
{
    // Stored before loading, so the game's copies hold these texts when the setters below change
    // the engine's copies.
    key->setString("ILink", "res/link");
    key->setString("VisitURL", "https://example.test/");
    Ref<GameSettings> settings = loaded();
    settings->setShowLink(true);
    settings->setILink("engine text");
    settings->setVisitUrl("http://engine.test/");
    settings->setTipsEnabled(false);
    settings->save();
    // ShowLink was absent at load, so the game's copy is false and its 0 replaces the engine's
    // true. The default -1 tells a missing value from a stored 0.
    EXPECT_EQ(key->getInt("ShowLink", -1), 0);
    EXPECT_EQ(key->getString("ILink", ""), "res/link");
    EXPECT_EQ(key->getString("VisitURL", ""), "https://example.test/");
    EXPECT_EQ(key->getInt("TipsEnabled", -1), 0);
    EXPECT_EQ(key->getString("CrashDmpMsg", "absent"), "absent") << "the crash texts are never written";

    Ref<GameSettings> again = loaded();
    EXPECT_FALSE(again->getShowLink()) << "the engine's copy now reads the game's 0";
    EXPECT_FALSE(again->isTipsEnabled());
}

// The options screen's three game boxes show the settings, and each toggle stores its box's new state
// at once, leaving the other two alone; a layout without the box changes nothing.
TEST_F(GameSettingsTest, TheOptionsScreensGameBoxesShowAndStoreTheirSettings)
{
    const struct {
        const char* action;
        const char* box;
        bool (GameSettings::*get)() const;
    } switches[] = {
        { "toggleMouse", "mouseEnabledCheck", &GameSettings::isMouseEnabled },
        { "toggleTips", "tipsEnabledCheck", &GameSettings::isTipsEnabled },
        { "toggleHelperArrows", "helperArrowsCheck", &GameSettings::isHelperArrowsEnabled },
    };
    const test::DataPaths paths;
    app.setBaseDirectory(paths.tree.string() + "/");
    app.setUseDiskFiles(true);
    engine::ScreenLayoutLoader::install();
    for (const auto& flipped : switches) {
        SCOPED_TRACE(flipped.action);
        // The pass before this one stored a 0 for its own setting, so all three start again from
        // 1.
        for (const char* value : { "MouseEnabled", "TipsEnabled", "HelperArrowsEnabled" })
            key->setInt(value, 1);
        Ref<GameSettings> settings = loaded();
        Ref<game::OptionsMenuScreen> options = new game::OptionsMenuScreen;
        options->loadLayout("res/screenLayouts/optionMenu.xml");
        options->init(nullptr, settings.get());
        auto* box = options->find<engine::Checkbox>(flipped.box);
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isChecked());
        // The action stores what the box shows and does not flip the setting itself, so the box
        // has to change first.
        box->setChecked(false);
        options->onAction(flipped.action);
        Ref<GameSettings> stored = loaded();
        for (const auto& other : switches) {
            // Rows are compared by address: only the row being toggled may turn false.
            const bool expected = &other == &flipped ? false : true;
            EXPECT_EQ((settings.get()->*other.get)(), expected) << other.box;
            EXPECT_EQ((stored.get()->*other.get)(), expected) << other.box << " in the store";
        }
        options->init(nullptr, stored.get());
        EXPECT_FALSE(box->isChecked()) << "reopened, the box shows the stored state";

        Ref<game::OptionsMenuScreen> bare = new game::OptionsMenuScreen;
        bare->init(nullptr, stored.get());
        // The loaded settings still hold the toggled 0. With all three back at true, an action
        // that wrote anything for a missing box would show as false.
        stored->setMouseEnabled(true);
        stored->setTipsEnabled(true);
        stored->setHelperArrowsEnabled(true);
        bare->onAction(flipped.action);
        EXPECT_TRUE((stored.get()->*flipped.get)()) << "no box, no change";
    }
    engine::ScreenLayoutLoader::install();
}

} // namespace
