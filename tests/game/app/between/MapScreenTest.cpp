/*
 * Checks the level map and the trophy map, which share a layout and the pins. The fixture writes a
 * manifest of 105 levels in three chapters, and show() lays out the pins of the chapter that holds
 * the given level, taking medals, strings and the highest level from a host that the test fills.
 * Input comes from firing signals on pins and on the app or from passing actions to the screen. In
 * edit mode a dragged pin puts its place into the manifest in memory and saves it, and a test
 * loads the file again to compare.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/App.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selector.h"
#include "engine/ui/TextItem.h"
#include "game/app/between/MapPin.h"
#include "game/app/between/MapScreen.h"
#include "game/app/between/TrophyMapScreen.h"
#include "game/world/LevelManifest.h"
#include "game/world/Theme.h"
#include "support/NullMapHost.h"
#include "support/UiTestApp.h"

namespace {

using engine::Ref;

// Both status groups carry a text of their own. The screen fills the two alike and shows at most
// one of the groups.
const char* const kMapLayout = R"(<layout>
  <text name="headerText" string="?" font="f.xml"/>
  <group name="bgImgGrp"/>
  <group name="pinGrp"/>
  <group name="statusBarMedalGrp"><group name="statusMedalGrp"/>
    <text name="statusLevelTextMedal" string="?" font="f.xml"/></group>
  <group name="statusBarNoMedalGrp"><text name="statusLevelTextNoMedal" string="?" font="f.xml"/></group>
  <group name="adventureMode"/><group name="retroMode"/>
</layout>)";

class RecordingMapHost : public test::NullMapHost {
public:
    std::string getString(const std::string& name) const override
    {
        auto it = strings.find(name);
        // A name missing from the table gives a text that no case expects, so a wrong name fails a
        // comparison.
        return it == strings.end() ? "!!!MISSING STRING RESOURCE!!!" : it->second;
    }
    game::Theme* getBaseTheme() const override { return base.get(); }
    game::Theme* getMenuTheme() const override { return menu.get(); }
    void onCommand(const std::string& action) override { commands.push_back(action); }
    game::Medal getLevelMedal(game::GameMode mode, int32_t index) override
    {
        // The key is the mode number and a zero-based index: level 8 is { 0, 7 }. A level without
        // an entry has medal 0.
        auto it = medals.find({ game::modeNumber(mode), index });
        return static_cast<game::Medal>(it == medals.end() ? 0 : it->second);
    }
    // Counts from one, unlike the medal index: with 7 the trophy map marks levels 6 and 7 and
    // leaves 8 alone.
    int32_t getMaxLevel(game::GameMode mode) override { return mode == game::GameMode::Normal ? maxLevel : 0; }

    Ref<game::Theme> base = new game::Theme;
    Ref<game::Theme> menu = new game::Theme;
    std::map<std::string, std::string> strings { { "mapLevelCaptionFormat", "Level %d" },
        { "trophyMapLevelCaptionFormat", "Trophy %d" }, { "mapLevelNotClear", "Not cleared yet" },
        { "mapMedalFormat", "%s medal" } };
    std::map<std::pair<int32_t, int32_t>, int32_t> medals;
    int32_t maxLevel = 7;
    std::vector<std::string> commands;
};

class MapScreenTest : public ::testing::Test {
protected:
    MapScreenTest()
    {
        app.setUseDiskFiles(true);
        app.setBaseDirectory(::testing::TempDir());
        host.base->addImage("mapPin", "mapPin_16x16.png", 1);
        host.base->addImage("mapPinChecked", "mapPinChecked_16x16.png", 1);
        host.menu->addImage("dotPinGold", "dotPinGold_10x10.png", 1);
        host.menu->addImage("medalGold", "medalGold_40x40.png", 1);
        host.menu->addImage("medalGoldSm", "medalGoldSm_20x20.png", 1);
        host.menu->addImage("menuWindowMedTrans", "window_200x100.png", 1);
        write("mapLayout.xml", kMapLayout);
        // Levels 1-5, 6-10 and 11-105 in three chapters.
        std::ostringstream xml;
        xml << "<levelManifest>\n<theme path=\"res/Themes/meadowTheme.xml\" strParam=\"Meadow\"/>\n";
        for (int k = 1; k <= 105; ++k) {
            if (k == 6)
                xml << "<theme path=\"res/Themes/hillsTheme.xml\" strParam=\"Hills\"/>\n";
            if (k == 11)
                xml << "<theme path=\"res/Themes/coast\" strParam=\"Coast\"/>\n<story path=\"s.xml\"/>\n";
            // Level 3 has a place that is no pair of numbers and level 7 lies near the left edge,
            // for the fallback and the tooltip limit. The others follow a rule: level 8 is at
            // 108,208.
            if (k == 3)
                xml << "<level path=\"l3.xml\" mapPos=\"north\"/>\n";
            else
                xml << "<level path=\"l" << k << ".xml\" mapPos=\"" << (k == 7 ? 40 : 100 + k) << "," << 200 + k
                    << "\"/>\n";
        }
        xml << "</levelManifest>\n";
        write(kManifest, xml.str());
        // An ASSERT returns from its function and cannot stand in a constructor, so a failed load
        // is reported and the test goes on.
        EXPECT_TRUE(manifest.load(::testing::TempDir() + kManifest));
    }

    // The reporter is static, and one test sets a lambda that refers to its local list. It has to
    // be taken out before the next test, or a later save error would write to a list that is gone.
    ~MapScreenTest() override { game::LevelManifest::setSaveErrorReporter(nullptr); }

    void write(const std::string& name, const std::string& text)
    {
        std::ofstream(::testing::TempDir() + name, std::ios::binary) << text;
    }

    template <typename Screen = game::MapScreen>
    Ref<Screen> makeScreen()
    {
        Ref<Screen> screen = new Screen(host);
        screen->init("mapLayout.xml");
        return screen;
    }

    // The numbers the cases compare: 0 for a plain pin, 1 for a ticked one, 2 for the animated
    // current level and 3 for the medal dot of the trophy map.
    std::vector<int32_t> looks(const game::MapScreen& screen)
    {
        std::vector<int32_t> out;
        for (game::MapPin* pin : screen.getPins())
            out.push_back(pin->getLook());
        return out;
    }

    std::vector<int32_t> levels(const game::MapScreen& screen)
    {
        std::vector<int32_t> out;
        for (game::MapPin* pin : screen.getPins())
            out.push_back(pin->getLevel());
        return out;
    }

    // Null for a level outside the shown chapter, so a test has to call show() with a level of the
    // right chapter first.
    game::MapPin* pin(const game::MapScreen& screen, int32_t level)
    {
        for (game::MapPin* p : screen.getPins())
            if (p->getLevel() == level)
                return p;
        return nullptr;
    }

    bool shown(engine::ScreenLayout& screen, const std::string& name)
    {
        return (screen.getComponent(name)->getBlockFlags() & engine::Component::Visible) == 0;
    }

    std::string text(engine::ScreenLayout& screen, const std::string& name)
    {
        return screen.find<engine::TextItem>(name)->getText();
    }

    // One file name serves the whole fixture. The constructor writes the file again, which undoes
    // what a drag in an earlier test saved.
    static constexpr const char* kManifest = "levelManifestNormal.xml";
    test::UiTestApp app;
    RecordingMapHost host;
    game::LevelManifest manifest;
};

TEST_F(MapScreenTest, TheChapterOfTheLevelShowsEarlierPinsTickedAndTheLevelAnimated)
{
    Ref<game::MapScreen> screen = makeScreen();
    // Level 8 lies in the chapter 6 to 10: the two before it are ticked, it is animated itself and
    // the two after it stay plain.
    screen->show(8, &manifest);
    EXPECT_EQ(levels(*screen), (std::vector<int32_t> { 6, 7, 8, 9, 10 }));
    EXPECT_EQ(looks(*screen), (std::vector<int32_t> { 1, 1, 2, 0, 0 }));
    EXPECT_EQ(text(*screen, "headerText"), "Hills");
    // The theme has no painted map here: the background stays empty.
    EXPECT_EQ(screen->find<engine::Container>("bgImgGrp")->getChildCount(), 0u);
    EXPECT_FLOAT_EQ(screen->getComponent("adventureMode")->getAlpha(), 0.7f);
    EXPECT_FLOAT_EQ(screen->getComponent("retroMode")->getAlpha(), 1.0f);
    EXPECT_FALSE(pin(*screen, 8)->getLabel()->isVisible());
    EXPECT_EQ(pin(*screen, 8)->getLabel()->getText(), "Level:8");
    EXPECT_EQ(screen->getTooltipLayer()->getChildCount(), 5u);

    // A new chapter flags the old tooltips for removal and brings its own.
    screen->show(2, &manifest);
    EXPECT_EQ(looks(*screen), (std::vector<int32_t> { 1, 2, 0, 0, 0 }));
    EXPECT_EQ(text(*screen, "headerText"), "Meadow");
    // Flagged tooltips leave the layer during update(); without this frame the count could still
    // include the five of the first chapter.
    engine::FrameEvent event;
    event.elapsed = 0.01f;
    screen->update(event);
    EXPECT_EQ(screen->getTooltipLayer()->getChildCount(), 5u);
}

TEST_F(MapScreenTest, PinsSitAtTheirMapPlaceAndABadPlaceReadsAsTheScreenCentre)
{
    Ref<game::MapScreen> screen = makeScreen();
    screen->show(3, &manifest);
    EXPECT_EQ(pin(*screen, 2)->getPosition(), engine::Vec2(102.0f, 202.0f));
    // The place "north" cannot be read as numbers and becomes 320,240.
    EXPECT_EQ(pin(*screen, 3)->getPosition(), engine::Vec2(320.0f, 240.0f));
    screen->show(7, &manifest);
    // Level 7 sits at x 40: its tooltip is kept 80 pixels in.
    EXPECT_EQ(pin(*screen, 7)->getTooltip()->getPosition(), engine::Vec2(80.0f, 192.0f));
    // A tooltip sits 15 pixels above its pin: 208 - 15 = 193 here and 207 - 15 = 192 for level 7.
    // An x of 108 is far enough in to stay as it is.
    EXPECT_EQ(pin(*screen, 8)->getTooltip()->getPosition(), engine::Vec2(108.0f, 193.0f));
}

TEST_F(MapScreenTest, TooltipFadesInAndOutOverThreeTenthsOfASecond)
{
    Ref<game::MapScreen> screen = makeScreen();
    screen->show(8, &manifest);
    game::MapPin* p = pin(*screen, 8);
    engine::MouseEvent mouse;
    mouse.target = p;
    p->enterSignal.fire(&mouse);
    EXPECT_EQ(p->getTooltipState(), game::MapPin::TooltipState::FadingIn);
    EXPECT_TRUE(p->getTooltip()->isVisible());
    engine::FrameEvent event;
    // A third of the time a full fade takes, so each update moves the alpha by 1/3.
    event.elapsed = 0.1f;
    const float expected[] = { 0.33333f, 0.66666f, 1.0f };
    for (float alpha : expected) {
        p->update(event);
        EXPECT_NEAR(p->getTooltipAlpha(), alpha, 1e-3f);
    }
    // The alpha is full after the third update; one more short frame lets the state settle on
    // Shown.
    event.elapsed = 0.01f;
    p->update(event);
    EXPECT_EQ(p->getTooltipState(), game::MapPin::TooltipState::Shown);
    event.elapsed = 0.1f;
    p->leaveSignal.fire(&mouse);
    p->update(event);
    EXPECT_EQ(p->getTooltipState(), game::MapPin::TooltipState::FadingOut);
    // Coming back mid-fade fades in from where it is.
    p->enterSignal.fire(&mouse);
    // The single fade-out frame took the alpha to 2/3, so one step back is enough for 1. A fade
    // that began again from 0 would stand at 1/3.
    p->update(event);
    EXPECT_NEAR(p->getTooltipAlpha(), 1.0f, 1e-3f);
    p->leaveSignal.fire(&mouse);
    // Three frames bring the alpha from 1 to 0, and the fourth leaves time for the change to
    // Hidden.
    for (int i = 0; i < 4; ++i)
        p->update(event);
    EXPECT_EQ(p->getTooltipState(), game::MapPin::TooltipState::Hidden);
    EXPECT_FLOAT_EQ(p->getTooltipAlpha(), 0.0f);
    EXPECT_FALSE(p->getTooltip()->isVisible());
}

TEST_F(MapScreenTest, TooltipTextsComeFromTheStringTableWithoutPrintf)
{
    host.medals[{ 0, 7 }] = 3;
    // The "%s" becomes the medal name and the rest has to stay as written, which printf would not
    // do with "%n", "%x" or "%d".
    host.strings["mapMedalFormat"] = "%n%s %x %d";
    Ref<game::MapScreen> screen = makeScreen();
    screen->show(8, &manifest);
    // The status line is added last, after the medal picture where there is one, so the last child
    // is right for tooltips of four and of three parts.
    auto lastText = [](game::MapPin* p) {
        engine::Container* tip = p->getTooltip();
        return dynamic_cast<engine::TextItem*>(tip->getChild(tip->getChildCount() - 1))->getText();
    };
    EXPECT_EQ(lastText(pin(*screen, 8)), "%nGold %x %d");
    EXPECT_EQ(lastText(pin(*screen, 9)), "Not cleared yet");
    EXPECT_EQ(pin(*screen, 8)->getTooltip()->getChildCount(), 4u);
    EXPECT_EQ(pin(*screen, 9)->getTooltip()->getChildCount(), 3u);
}

// The panel, the level line, the medal of a medal level and the status line, each at its own place.
TEST_F(MapScreenTest, TooltipPartsSitAtTheirPlacesWithThePanelLeftOfCentreBesideAMedal)
{
    host.medals[{ 0, 7 }] = 3;
    Ref<game::MapScreen> screen = makeScreen();
    screen->show(8, &manifest);
    // A medal moves the panel 20 pixels left and puts the picture at -63. Without one the panel is
    // centred and the list is one part shorter, while the level and status lines keep their
    // places.
    const struct {
        int32_t level;
        std::vector<engine::Vec2> places;
    } cases[] = {
        { 8, { { -20.0f, -30.0f }, { 0.0f, -55.0f }, { -63.0f, -30.0f }, { 0.0f, -30.0f } } },
        { 9, { { 0.0f, -30.0f }, { 0.0f, -55.0f }, { 0.0f, -30.0f } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        engine::Container* tip = pin(*screen, c.level)->getTooltip();
        // Stops the test before the loop asks for a part that is not there.
        ASSERT_EQ(tip->getChildCount(), c.places.size());
        for (size_t i = 0; i < c.places.size(); ++i)
            EXPECT_EQ(tip->getChild(i)->getPosition(), c.places[i]) << "part " << i;
        auto* panel = dynamic_cast<engine::Image*>(tip->getChild(0));
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->getBitmap(), host.menu->getImage("menuWindowMedTrans"));
        EXPECT_EQ(panel->getScale(), engine::Vec2(0.75f, 0.5f));
        EXPECT_FLOAT_EQ(panel->getAlpha(), 0.9f);
    }
}

TEST_F(MapScreenTest, StatusBarShowsTheCaptionAndTheSavedMedal)
{
    // The "%d" is filled with the level, and the "%s" has to come through unchanged because no
    // argument belongs to it.
    host.strings["mapLevelCaptionFormat"] = "Level %d %s";
    host.medals[{ 0, 7 }] = 3;
    Ref<game::MapScreen> screen = makeScreen();
    screen->show(8, &manifest);
    EXPECT_EQ(text(*screen, "statusLevelTextMedal"), "Level 8 %s");
    EXPECT_EQ(text(*screen, "statusLevelTextNoMedal"), "Level 8 %s");
    EXPECT_TRUE(shown(*screen, "statusBarMedalGrp"));
    EXPECT_FALSE(shown(*screen, "statusBarNoMedalGrp"));
    auto* medal = screen->find<engine::Container>("statusMedalGrp");
    ASSERT_EQ(medal->getChildCount(), 1u);
    EXPECT_EQ(dynamic_cast<engine::Image*>(medal->getChild(0))->getBitmap(), host.menu->getImage("medalGoldSm"));

    // The same screen goes from a level with a medal to one without, so the group shown before has
    // to be hidden again.
    screen->show(9, &manifest);
    EXPECT_FALSE(shown(*screen, "statusBarMedalGrp"));
    EXPECT_TRUE(shown(*screen, "statusBarNoMedalGrp"));
}

TEST_F(MapScreenTest, ADragInEditModeIsSavedAndReadsBackWithEveryOtherEntryIntact)
{
    Ref<game::MapScreen> screen = makeScreen();
    screen->show(8, &manifest);
    game::MapPin* p = pin(*screen, 8);
    engine::MouseEvent mouse;
    mouse.target = p;
    // Outside edit mode the pins do not move.
    p->leftDownSignal.fire(&mouse);
    // The event is given a target but no position; a dragged pin takes its place from the app's
    // mouse.
    app.mouse = { 123, 45 };
    p->moveSignal.fire(&mouse);
    EXPECT_EQ(p->getPosition(), engine::Vec2(108.0f, 208.0f));

    screen->enterEditMode(false);
    EXPECT_TRUE(p->getLabel()->isVisible());
    EXPECT_TRUE(p->isInputEnabled());
    p->leftDownSignal.fire(&mouse);
    p->moveSignal.fire(&mouse);
    EXPECT_EQ(p->getPosition(), engine::Vec2(123.0f, 45.0f));
    // Letting the button go saves the manifest to the file it was loaded from.
    p->leftUpSignal.fire(&mouse);

    // A second manifest reads the file itself, so the comparison does not rest on what the first
    // one holds in memory.
    game::LevelManifest reread;
    ASSERT_TRUE(reread.load(::testing::TempDir() + kManifest));
    ASSERT_EQ(reread.getEntryCount(), manifest.getEntryCount());
    for (int32_t i = 0; i < manifest.getEntryCount(); ++i) {
        EXPECT_EQ(reread.getEntryType(i), manifest.getEntryType(i));
        EXPECT_EQ(reread.getEntryPath(i), manifest.getEntryPath(i));
        EXPECT_EQ(reread.getEntryParam(i), manifest.getEntryParam(i));
    }
    // Level 3 takes part as well: its unreadable place has to give the same centre from the saved
    // file.
    for (int32_t k = 1; k <= 105; ++k)
        EXPECT_EQ(reread.getLevelMapPos(k), k == 8 ? engine::Vec2(123, 45) : manifest.getLevelMapPos(k)) << k;
}

TEST_F(MapScreenTest, AManifestThatCannotBeWrittenShowsItsMessageAndThePinKeepsItsPlace)
{
    std::vector<std::string> shownMessages;
    game::LevelManifest::setSaveErrorReporter(
        [&](const std::string& message, const std::string&) { shownMessages.push_back(message); });
    game::LevelManifest unwritable;
    write("noDir.xml", "<levelManifest><theme path=\"a\"/><level path=\"x\" mapPos=\"1,2\"/></levelManifest>");
    ASSERT_TRUE(unwritable.load(::testing::TempDir() + "noDir.xml"));
    // A directory of the same name takes the file's place, so opening it for writing fails.
    std::filesystem::remove(::testing::TempDir() + "noDir.xml");
    std::filesystem::create_directory(::testing::TempDir() + "noDir.xml");
    Ref<game::MapScreen> screen = makeScreen();
    screen->show(1, &unwritable);
    screen->enterEditMode(false);
    game::MapPin* p = pin(*screen, 1);
    engine::MouseEvent mouse;
    mouse.target = p;
    app.mouse = { 50, 60 };
    p->leftDownSignal.fire(&mouse);
    p->moveSignal.fire(&mouse);
    p->leftUpSignal.fire(&mouse);
    EXPECT_EQ(shownMessages.size(), 1u);
    // The failed save does not undo the move in memory.
    EXPECT_EQ(unwritable.getLevelMapPos(1), engine::Vec2(50, 60));
    // Left behind, the directory would keep the next run from writing its noDir.xml.
    std::filesystem::remove(::testing::TempDir() + "noDir.xml");
}

TEST_F(MapScreenTest, ArrowKeysPageChaptersWithinOneToHundredAndOneOncePerKey)
{
    struct Case {
        int32_t from;
        int32_t key;
        int32_t shown;
    };
    // Paging back lands on the last level of the chapter before, 8 to 5, and paging forward on the
    // first of the next, 8 to 11. From 50 there is no later chapter and the level goes to 101;
    // from 3 there is no earlier one and it goes to 1.
    const Case cases[] = { { 3, 37, 1 }, { 8, 37, 5 }, { 8, 39, 11 }, { 50, 39, 101 }, { 50, 37, 10 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from * 100 + c.key);
        Ref<game::MapScreen> screen = makeScreen();
        screen->show(c.from, &manifest);
        // Entering edit mode twice must not connect the keys twice: one press of 39 from level 8
        // would then page to 11 and on to 101.
        screen->enterEditMode(false);
        screen->enterEditMode(false);
        app.keyDownSignal.fire(c.key);
        EXPECT_EQ(screen->getLevel(), c.shown);
        EXPECT_TRUE(screen->isEditMode());
    }

    Ref<game::MapScreen> screen = makeScreen();
    screen->show(8, &manifest);
    app.keyDownSignal.fire(39);
    EXPECT_EQ(screen->getLevel(), 8); // keys page only in edit mode
    screen->enterEditMode(false);
    // Key 27 ends edit mode and tells the host, so the next key has no effect until edit mode is
    // entered again.
    app.keyDownSignal.fire(27);
    EXPECT_EQ(host.commands, std::vector<std::string> { "mapEditClose" });
    app.keyDownSignal.fire(39);
    EXPECT_EQ(screen->getLevel(), 8);
    screen->enterEditMode(false);
    app.keyDownSignal.fire(39);
    EXPECT_EQ(screen->getLevel(), 11);
}

TEST_F(MapScreenTest, TrophyMapMarksTheLevelsReachedWithTheirMedalDots)
{
    host.medals[{ 0, 5 }] = 3;
    Ref<game::TrophyMapScreen> screen = makeScreen<game::TrophyMapScreen>();
    screen->show(8, &manifest);
    EXPECT_EQ(looks(*screen), (std::vector<int32_t> { 3, 3, 0, 0, 0 }));
    auto dot = [&](int32_t level) {
        // The pin's first child is the selector, whose children stand in the order of the look
        // numbers. Child 3 is the group that holds the dot picture.
        auto* looks = dynamic_cast<engine::Selector*>(pin(*screen, level)->getChild(0));
        auto* group = dynamic_cast<engine::Container*>(looks->getChild(3));
        return dynamic_cast<engine::Image*>(group->getChild(0))->getBitmap();
    };
    EXPECT_EQ(dot(6), host.menu->getImage("dotPinGold"));
    // Level 7 is reached but has no medal, so it falls back to the ticked pin of the base theme.
    EXPECT_EQ(dot(7), host.base->getImage("mapPinChecked"));
    EXPECT_FALSE(shown(*screen, "statusBarMedalGrp"));
    EXPECT_FALSE(shown(*screen, "statusBarNoMedalGrp"));
    EXPECT_EQ(screen->getCaptionFormat(), "Trophy %d");
    // A level that is not reached takes the mouse here too.
    EXPECT_TRUE(pin(*screen, 9)->isInputEnabled());

    // Hovering shows the tooltip; the status bar stays hidden.
    engine::MouseEvent mouse;
    mouse.target = pin(*screen, 6);
    pin(*screen, 6)->enterSignal.fire(&mouse);
    EXPECT_EQ(pin(*screen, 6)->getTooltipState(), game::MapPin::TooltipState::FadingIn);
    EXPECT_FALSE(shown(*screen, "statusBarMedalGrp"));

    screen->show(2, &manifest);
    // The first chapter lies wholly below the maximum of 7. The level passed to show() picks the
    // chapter and gets no mark of its own.
    EXPECT_EQ(looks(*screen), (std::vector<int32_t> { 3, 3, 3, 3, 3 }));
}

TEST_F(MapScreenTest, TrophyMapPagesOneChapterPerActionAndStaysInRange)
{
    Ref<game::TrophyMapScreen> screen = makeScreen<game::TrophyMapScreen>();
    screen->show(2, &manifest);
    // A second show() must not make one action page twice.
    screen->show(2, &manifest);
    screen->onAction("mapPrevChapt");
    EXPECT_EQ(screen->getLevel(), 1);
    screen->onAction("mapNextChapt");
    EXPECT_EQ(screen->getLevel(), 6);
    screen->onAction("mapNextChapt");
    EXPECT_EQ(screen->getLevel(), 11);
    // The chapter 11 to 105 is the last, so going on from it stops at 101, and another step
    // changes nothing.
    screen->onAction("mapNextChapt");
    EXPECT_EQ(screen->getLevel(), 101);
    screen->onAction("mapNextChapt");
    EXPECT_EQ(screen->getLevel(), 101);
    screen->onAction("somethingElse");
    EXPECT_EQ(screen->getLevel(), 101);
}

} // namespace
