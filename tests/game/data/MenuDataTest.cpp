// The menus' shipped data read through the game's own loaders: the components the flow states look up by
// name, every button action a known one, the menu theme, the version text and the loose splash files.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "DataTree.h"
#include "engine/core/StringUtils.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/Font.h"
#include "engine/ui/Checkbox.h"
#include "engine/ui/ImageButton.h"
#include "engine/ui/ScreenLayoutLoader.h"
#include "engine/ui/TextItem.h"
#include "engine/ui/TransitionScreen.h"
#include "game/world/StringTable.h"
#include "game/world/Theme.h"
#include "support/FakeApp.h"

namespace {

using engine::Ref;
using engine::TransitionScreen;
namespace fs = std::filesystem;

// Both sweep tests below walk this list and open each name as an xml file under res/screenLayouts.
// Nothing scans the directory, so a new layout gets its actions, sounds, glyphs and key hints
// checked only once it is added here by hand.
const char* const kMenuLayouts[] = {"mainMenu", "optionMenu", "appQuitConfirm", "continuePrompt", "editModeChooser",
    "gameExitConfirm", "heroUnlockNotify", "highScoreResetConfirm", "levelChooser", "levelLoadScreen", "mapConverter",
    "newUserEntry", "noMoreUserNotify", "pauseMenu", "postOnlinePrompt", "restoreGamePrompt", "retroLockedNotice",
    "retroUnlockNotify", "userDeleteConfirm", "userEntry"};

// Every action the main menu, the popups and the options screen act on.
const std::set<std::string> kKnownActions = {"newGame", "newRetro", "scores", "options", "changeUser", "quit",
    "edit", "gameLink", "done", "toggleSound", "toggleMusic", "toggleFullScreen", "toggleMouse", "toggleTips",
    "toggleHelperArrows", "appQuitFinal", "appQuitCancel", "appContinueYes", "appContinueNo", "postOnlineScoreYes",
    "postOnlineScoreNo", "saveGameContinue", "saveGameNoContinue", "heroChooseCancel", "retroLockedOK",
    "heroUnlockOK", "retroUnlockOK", "noMoreUserOK", "deleteUserConfirm", "deleteUserCancel",
    "highScoreResetConfirm", "highScoreResetCancel", "userEntryDone", "userEntryCancel", "nameEntryDone",
    "mapConvertCheckNormal", "mapConvertCheckRetro", "mapConvertDone", "pauseResume", "pauseOptions",
    "pauseSaveQuit", "gameExitYes", "gameExitNoSave", "gameExitNo", "mapEdit", "mapEditRetro", "mapEditClose",
    "levelChooseCancel", "displayTrophyMap", "editTryModeNormal", "editTryModeRetro", "editTryCancel"};

// The actions, sounds and fonts a layout file names.
class LayoutNames : public engine::XmlDefaultHandler {
public:
    // The attribute checks run on every element whatever its name, and one element can add several
    // actions. An attribute that is missing or empty is skipped. Actions keep their duplicates,
    // while sounds go into a set, so a click shared by many buttons is looked up on disk once per
    // layout.
    void startElement(const std::string& name, const engine::AttributeSet& a) override
    {
        for (const char* key : {"action", "defaultAction", "cancelAction"})
            if (a.getString(key, "") != "")
                actions.push_back(a.getString(key, ""));
        for (const char* key : {"overSound", "activeSound"})
            if (a.getString(key, "") != "")
                sounds.insert(a.getString(key, ""));
        // The font and the string stay paired because the glyph test has to look for each
        // character in the font that draws it.
        if (name == "text" || name == "editBox")
            texts.push_back({a.getString("font", ""), a.getString("string", "")});
    }
    std::vector<std::string> actions;
    std::set<std::string> sounds;
    std::vector<std::pair<std::string, std::string>> texts;
};

// Googletest builds a new fixture for each test, so a base directory or log changed by one test
// does not carry over into the next.
class MenuData : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so a missing tree gives this
        // one message instead of a failure for each file.
        ASSERT_TRUE(fs::exists(paths.tree / "res/Themes/menuTheme.xml")) << "the data tree is built with the tests";
        app.setBaseDirectory(paths.tree.string() + "/");
        app.setUseDiskFiles(true);
        engine::ScreenLayoutLoader::install();
    }

    // Loads one shipped layout into a new screen. The check is EXPECT because the ASSERT macros
    // return without a value and so cannot be used in a function that returns one; after a failed
    // load the caller still gets the screen and its own lookups go on.
    Ref<TransitionScreen> layout(const std::string& name)
    {
        Ref<TransitionScreen> screen = new TransitionScreen;
        EXPECT_TRUE(screen->loadLayout("res/screenLayouts/" + name + ".xml")) << name;
        return screen;
    }

    const test::DataPaths paths;
    test::FakeApp app;
};

TEST_F(MenuData, TheMainMenuHasEveryComponentTheMenuStateLooksUp)
{
    Ref<TransitionScreen> menu = layout("mainMenu");
    for (const char* name : {"gameLinkGrp", "noGameLinkGrp", "retroLockGrp", "editGroup"})
        EXPECT_NE(menu->find<engine::Container>(name), nullptr) << name;
    EXPECT_NE(menu->find<engine::ImageButton>("gameLinkBtn"), nullptr);
    for (const char* name : {"welcomeMessageName", "welcomeMessage", "bronzeCountText", "silverCountText",
             "goldCountText", "platinumCountText"})
        EXPECT_NE(menu->find<engine::TextItem>(name), nullptr) << name;
}

TEST_F(MenuData, TheOptionsScreenHasItsSixBoxesAndTwoVersionTexts)
{
    Ref<TransitionScreen> options = layout("optionMenu");
    for (const char* name : {"soundOptionCheck", "musicOptionCheck", "fullScreenOptionCheck", "mouseEnabledCheck",
             "tipsEnabledCheck", "helperArrowsCheck"})
        EXPECT_NE(options->find<engine::Checkbox>(name), nullptr) << name;
    for (const char* name : {"VersionText", "revNumber"})
        EXPECT_NE(options->find<engine::TextItem>(name), nullptr) << name;
    // The converter and the name entry popups are checked through getComponent, which names no
    // type here, so for their edit boxes the test asks only that the name is present.
    Ref<TransitionScreen> converter = layout("mapConverter");
    EXPECT_NE(converter->getComponent("editBox"), nullptr);
    EXPECT_NE(converter->find<engine::TextItem>("mapConvertInfo"), nullptr);
    for (const char* name : {"userEntry", "newUserEntry"})
        EXPECT_NE(layout(name)->getComponent("nameEntry"), nullptr) << name;
}

// The layouts are parsed as plain XML into LayoutNames rather than built as screens, so the test
// judges what the files say.
TEST_F(MenuData, EveryActionIsKnownEverySoundShippedAndEveryTextHasItsGlyphs)
{
    for (const char* name : kMenuLayouts) {
        SCOPED_TRACE(name);
        LayoutNames names;
        app.parseXmlFile(std::string("res/screenLayouts/") + name + ".xml", &names);
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // prefix test: chooseLevelSet2 passes, while the same words later in the string do not.
        for (const std::string& action : names.actions)
            EXPECT_TRUE(kKnownActions.count(action) || action.rfind("chooseLevelSet", 0) == 0) << action;
        for (const std::string& sound : names.sounds)
            EXPECT_TRUE(fs::exists(paths.tree / sound)) << sound;
        for (const auto& [font, text] : names.texts) {
            Ref<engine::Font> loaded = app.getFont(font);
            ASSERT_NE(loaded, nullptr) << font;
            // The check goes byte by byte. The cast matters where char is signed: byte 0xE9 would
            // otherwise be passed as -23 instead of 233. Space and newline are let through without
            // a glyph.
            for (const char c : text)
                EXPECT_TRUE(c == ' ' || c == '\n' || loaded->hasGlyph(static_cast<uint8_t>(c))) << font << ": " << c;
        }
    }
    EXPECT_TRUE(app.takeLog().empty());
}

// A hint "Press K or Esc to ..." promises that the key K does what Escape does.
TEST_F(MenuData, EveryKeyAHintNamesDoesWhatEscapeDoes)
{
    // Keeps the actions in the order they fire, so index 0 belongs to Escape and index 1 to the
    // hinted key.
    struct Recorder : engine::ActionListener {
        void onAction(const std::string& action) override { actions.push_back(action); }
        std::vector<std::string> actions;
    };
    int hints = 0;
    for (const char* name : kMenuLayouts) {
        SCOPED_TRACE(name);
        LayoutNames names;
        app.parseXmlFile(std::string("res/screenLayouts/") + name + ".xml", &names);
        for (const auto& [font, text] : names.texts) {
            const size_t press = text.find("Press ");
            // "Press " is six characters long, so the key sits at press + 6 and " or Esc " must
            // fill the eight characters from press + 7. In "Press P or Esc to go on" the key is P
            // at index 6. A key name longer than one letter does not match and the text is
            // skipped.
            if (press == std::string::npos || text.compare(press + 7, 8, " or Esc ") != 0)
                continue;
            ++hints;
            Ref<TransitionScreen> screen = layout(name);
            Recorder recorder;
            screen->setActionListener(&recorder);
            screen->handleKey(27);
            // The key is sent as its capital, whichever case the hint uses. toupper is undefined
            // for negative values other than EOF, hence the cast to unsigned char.
            screen->handleKey(std::toupper(static_cast<unsigned char>(text[press + 6])));
            // Two actions in all are expected, one for each key, and this must hold before the two
            // entries are indexed.
            ASSERT_EQ(recorder.actions.size(), 2u) << text;
            EXPECT_EQ(recorder.actions[1], recorder.actions[0]) << text;
            // The recorder is declared after the screen and so is destroyed first; unhooking it
            // keeps the screen from holding a dangling listener.
            screen->setActionListener(nullptr);
        }
    }
    // Without this count the test would pass with nothing compared if no text matched the pattern.
    EXPECT_GE(hints, 1) << "the pause menu's hint";
}

TEST_F(MenuData, TheMenuThemeHasItsBackgroundAndTwoTunes)
{
    Ref<game::Theme> theme = new game::Theme;
    ASSERT_NO_THROW(theme->load("res/Themes/menuTheme.xml"));
    engine::Bitmap* background = theme->getImage("menuBg");
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->getWidth(), 640);
    EXPECT_EQ(background->getHeight(), 480);
    engine::MusicTrack* first = theme->pickRandomMusic();
    engine::MusicTrack* second = theme->pickRandomMusic();
    ASSERT_NE(first, nullptr);
    // No seed is set, so this holds reliably only if the picker never hands out the same track
    // twice in a row.
    EXPECT_NE(first, second) << "two or more tunes take turns";
    for (const char* file : {"res/music/menuTune1.ogg", "res/music/menuTune2.ogg", "res/sounds/menuClick.ogg",
             "res/sounds/menuOver.ogg", "res/sounds/menuToggle.ogg", "res/sounds/menuSwoosh.ogg"})
        EXPECT_TRUE(fs::exists(paths.tree / file)) << file;
}

TEST_F(MenuData, TheVersionFormatTakesTheVersionText)
{
    Ref<game::StringTable> strings = new game::StringTable;
    ASSERT_NO_THROW(strings->load("res/menuAssets/menuStrings.xml"));
    const std::string format = strings->getString("versionFormat");
    ASSERT_NE(format, game::StringTable::kMissingString);
    const std::string text = engine::formatChecked(format, {std::string("9.8.7")});
    EXPECT_NE(text.find("9.8.7"), std::string::npos) << text;
    // A percent sign left over would mean the format holds more than the one placeholder filled
    // here.
    EXPECT_EQ(text.find('%'), std::string::npos) << text;
}

// The chooser types each description in lines of 375 pixels, every line after the first at a hanging
// indent of 15: a description is a first line that never wraps (a hero's name over its paragraph) and one
// paragraph at the indent, and its box sits in the middle of the chooser's panel.
TEST_F(MenuData, EveryHeroDescriptionReadsAsANameOverOneParagraphInTheMiddleOfThePanel)
{
    constexpr float kLineWidth = 375.0f;
    Ref<game::StringTable> strings = new game::StringTable;
    ASSERT_NO_THROW(strings->load("res/menuAssets/menuStrings.xml"));
    engine::Font* font = app.getFont("res/fonts/hudText.xml");
    ASSERT_NE(font, nullptr);
    for (const char* name : {"heroChooserDefText", "heroChooserBack", "heroChooseDerad", "heroChooseDizzy",
             "heroChooseRizzo", "heroChooseBozz", "heroChooseDoc", "lockedHeroRizzo", "lockedHeroBozz", "lockedHeroDoc"}) {
        const std::string format = strings->getString(name);
        // Only texts with a %d are formatted; 99 makes the measured line include a two-digit
        // number.
        const std::string text = format.find("%d") == std::string::npos ? format : engine::formatChecked(format, {99});
        // The string table text marks a break with two characters, a backslash and an n, so the
        // search for a second one starts at newline + 2. With no break, substr takes the whole
        // text, which must then fit on one line.
        const size_t newline = text.find("\\n");
        EXPECT_LE(font->getStringWidth(text.substr(0, newline)), kLineWidth) << name << ": the first line wraps";
        if (newline != std::string::npos) {
            EXPECT_EQ(text.find("\\n", newline + 2), std::string::npos) << name << ": one paragraph under the name";
        }
    }
    Ref<TransitionScreen> chooser = layout("heroChooser");
    engine::Component* box = chooser->getComponent("heroDescText");
    engine::Component* panel = chooser->getComponent("heroChooserPanel");
    ASSERT_NE(box, nullptr);
    ASSERT_NE(panel, nullptr);
    // The bounds are recalculated before they are read for the middle.
    panel->recalcBounds();
    const float middle = (panel->getBounds().left + panel->getBounds().right) / 2.0f;
    // Half the wrap width, 187.5, is added to the box's left edge. For a panel from 0 to 640 the
    // middle is 320, so the box should start near 132.5, give or take 8. This needs the box
    // position and the panel bounds to be in the same coordinates.
    EXPECT_NEAR(box->getPosition().x + kLineWidth / 2.0f, middle, 8.0f) << "the lines wrap at the box's own width";
}

TEST_F(MenuData, TheSplashFilesLieBesideTheProgramWithTheirLoadBar)
{
    // Replaces the data tree set in SetUp, since the splash files are looked up beside the
    // program. The layout() helper is no use here because it prefixes res/screenLayouts.
    app.setBaseDirectory(paths.bin.string() + "/");
    Ref<TransitionScreen> splash = new TransitionScreen;
    ASSERT_TRUE(splash->loadLayout("splash/splashScreen.xml"));
    EXPECT_NE(splash->find<engine::Container>("loadBar"), nullptr);
    Ref<engine::Bitmap> bar = app.getImage("splash/loadBarFull.png");
    ASSERT_NE(bar, nullptr);
    EXPECT_GE(bar->getWidth(), 100);
    EXPECT_TRUE(app.takeLog().empty());
}

} // namespace
