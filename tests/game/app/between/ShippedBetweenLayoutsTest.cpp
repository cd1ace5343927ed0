/*
 * Checks the shipped layouts, themes and pictures of the screens between levels against the names
 * the code asks for, so a renamed or missing asset fails here and not during play. Each test
 * points an app at the built data tree, loads the real files and looks up names or drawn parts. No
 * screen or state is run: the name lists are written out by hand and have to follow the code that
 * does the lookups. The data must be built before the tests run.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/StringUtils.h"
#include "engine/ui/Checkbox.h"
#include "engine/ui/Container.h"
#include "engine/ui/ImageButton.h"
#include "engine/ui/ScreenLayout.h"
#include "engine/ui/TextItem.h"
#include "game/data/DataTree.h"
#include "game/world/Theme.h"
#include "support/FakeApp.h"
#include "support/ScreenCheck.h"
#include "support/UiTestApp.h"

namespace {

// Every name the screens look up, per shipped layout, read from the build's data tree.
TEST(ShippedBetweenLayoutsTest, EveryLayoutLoadsWithEveryNameTheScreensLookUp)
{
    // Found from the running binary and not from the working directory: a test at build/bin/x
    // leads to build/data/tree. The /proc link makes this specific to Linux.
    const std::filesystem::path tree
        = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "data/tree";
    // Stops here when the data is absent, so one message appears instead of a failure for every
    // layout.
    ASSERT_TRUE(std::filesystem::exists(tree / "res/screenLayouts/levelEndNormal.xml")) << "build ottum_data first";
    test::UiTestApp app;
    app.setUseDiskFiles(true);
    app.setBaseDirectory(tree.string() + "/");
    const std::vector<std::string> map = { "headerText", "bgImgGrp", "pinGrp", "statusBarMedalGrp",
        "statusBarNoMedalGrp", "statusMedalGrp", "statusLevelTextMedal", "statusLevelTextNoMedal", "adventureMode",
        "retroMode" };
    std::vector<std::string> trophyMap = map;
    // The trophy layout must hold all the map names plus its three buttons, so a name added to the
    // map list is demanded of both layouts.
    trophyMap.insert(trophyMap.end(), { "mapPrevChaptButton", "mapTrophyDoneButton", "mapNextChaptButton" });
    const std::pair<const char*, std::vector<std::string>> layouts[] = {
        { "levelEndNormal.xml", { "longChainCountText", "longChainBonusText", "totalScoreText", "heroRankText",
            "longChainImageGroup", "heroMedalGroup", "bestMedalGroup", "heroMedalHeader", "newRecordTag",
            "perfectScoreTag", "medalImageGroup", "medalImageGroupSm", "medalPersonalBestText", "levelEndDoneButton" } },
        { "levelEndBonus.xml", { "timeLeftText", "timeBonusText", "heroMedalGroup", "totalScoreText",
            "heroMedalHeader", "heroRankText", "medalImageGroup", "levelEndDoneButton" } },
        { "mapScreenLayout.xml", map },
        { "mapScreenTrophyLayout.xml", trophyMap },
        { "heroUnlockNotify.xml", { "congratsText", "heroPortraitGrp", "heroUnlockOKButton" } },
        { "retroUnlockNotify.xml", { "retroUnlockText", "retroUnlockOKButton" } },
        { "helpScreen.xml", { "helpText", "helpImageGroup", "helpScreenDoneButton" } },
    };
    for (const auto& [file, names] : layouts) {
        SCOPED_TRACE(file);
        engine::Ref<engine::ScreenLayout> layout = new engine::ScreenLayout;
        // A layout that fails to load ends the test, since looking up names in it would only add
        // noise; a missing name lets the loop go on, so one run reports them all.
        ASSERT_TRUE(layout->loadLayout(std::string("res/screenLayouts/") + file));
        for (const std::string& name : names)
            EXPECT_NE(layout->getComponent(name), nullptr) << name;
    }
}

// What the level-end state, the help state and the main menu's map entry find, with the real pictures, so
// that a box or button whose picture is missing fails here.
TEST(ShippedBetweenLayoutsTest, TheNoticeTipsBoxAndTrophyButtonLoadWithTheirPictures)
{
    const test::DataPaths paths;
    test::FakeApp app;
    app.setUseDiskFiles(true);
    app.setBaseDirectory(paths.tree.string() + "/");
    auto load = [](const char* file) {
        engine::Ref<engine::ScreenLayout> layout = new engine::ScreenLayout;
        // EXPECT and not ASSERT, because the fatal form returns without a value and cannot be used
        // in a lambda that returns the layout.
        EXPECT_TRUE(layout->loadLayout(std::string("res/screenLayouts/") + file)) << file;
        return layout;
    };
    engine::Ref<engine::ScreenLayout> notice = load("heroUnlockNotify.xml");
    EXPECT_NE(notice->find<engine::TextItem>("congratsText"), nullptr);
    EXPECT_NE(notice->find<engine::Container>("heroPortraitGrp"), nullptr);
    // These lookups give the element type as well as the name, as the code that uses the box needs
    // a checkbox and not just some component with that name.
    EXPECT_NE(load("helpScreen.xml")->find<engine::Checkbox>("tipsEnabledCheck"), nullptr);
    EXPECT_NE(load("mainMenu.xml")->find<engine::ImageButton>("trophyMapBtn"), nullptr);
    // Covers all three loads at once: anything they logged fails the test, even if every element
    // above was found.
    EXPECT_TRUE(app.takeLog().empty());
}

// The retro end follows the game screen, and the menu's picture is not brought back for it: its first picture
// fills the whole window, so nothing of the last frame of play stays around its panel.
TEST(ShippedBetweenLayoutsTest, TheRetroEndScreenFillsTheWindowWithItsOwnPicture)
{
    const test::DataPaths paths;
    test::FakeApp app;
    app.setUseDiskFiles(true);
    app.setBaseDirectory(paths.tree.string() + "/");
    engine::Ref<engine::ScreenLayout> layout = new engine::ScreenLayout;
    ASSERT_TRUE(layout->loadLayout("res/screenLayouts/gameEndRetro.xml"));
    layout->setVisible(true);
    const std::vector<test::DrawnPart> parts = test::drawnParts(*layout);
    // Has to be fatal, because front() on an empty vector is undefined.
    ASSERT_FALSE(parts.empty());
    const engine::RectF& back = parts.front().rect;
    EXPECT_FALSE(parts.front().isText);
    // The window is 640 by 480 and the picture may reach beyond it: edges from -10 to 650 pass,
    // while a right edge of 639 fails.
    EXPECT_TRUE(back.left <= 0.0f && back.top <= 0.0f && back.right >= 640.0f && back.bottom >= 480.0f)
        << parts.front().what << " covers " << back.left << "," << back.top << " to " << back.right << ","
        << back.bottom;
}

// Every picture the level-end, map and trophy screens take from a theme, in the theme they take it from.
TEST(ShippedBetweenLayoutsTest, TheThemesHoldTheMedalPinAndChainPictures)
{
    const test::DataPaths paths;
    test::FakeApp app;
    app.setUseDiskFiles(true);
    app.setBaseDirectory(paths.tree.string() + "/");
    std::vector<std::string> menuNames = { "menuWindowMedTrans" };
    // Whole patterns are listed because the medal's place in the name varies: Gold gives
    // "medalGold", "medalGoldSm" and "dotPinGold". Four medals with three kinds each, plus the
    // window picture, make 13 names.
    for (const char* medal : { "Bronze", "Silver", "Gold", "Platinum" })
        for (const char* kind : { "medal%s", "medal%sSm", "dotPin%s" })
            menuNames.push_back(engine::formatChecked(kind, { medal }));
    std::vector<std::string> creatureNames;
    // "None" is a picture of its own, "followNoneS", and must exist like the four colours.
    for (const char* colour : { "Green", "Blue", "Purple", "Yellow", "None" })
        creatureNames.push_back(std::string("follow") + colour + "S");
    const std::pair<const char*, std::vector<std::string>> themes[] = {
        { "res/Themes/menuTheme.xml", menuNames },
        { "res/Themes/baseTheme.xml", { "mapPin", "mapPinChecked" } },
        { "res/Themes/wimbitTheme.xml", creatureNames },
    };
    for (const auto& [file, names] : themes) {
        SCOPED_TRACE(file);
        // A fresh theme for each file, so a picture held by one theme cannot hide its absence from
        // another.
        engine::Ref<game::Theme> theme = new game::Theme;
        theme->load(file);
        for (const std::string& name : names)
            EXPECT_NE(theme->getImage(name), nullptr) << name;
    }
    // The current pin's four frames, 0 to 3, are fetched by path from the app and belong to none
    // of the themes above.
    for (int32_t frame = 0; frame < 4; ++frame)
        EXPECT_NE(app.getImage("res/maps/dotPinCurrent" + std::to_string(frame) + ".jpg"), nullptr) << frame;
}

} // namespace
