// The layouts the game ships, read from the built data tree into the screens that use them: every component
// the screens look up is there with the right type, the screens work on them, every screen keeps the rules
// of what a player sees (inside the window, texts inside their panels, no texts on top of each other), and
// each is drawn into the build tree for a look by eye.

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <set>

#include "ProfileStore.h"
#include "ShippedTree.h"
#include "engine/graphics/MemoryBitmap.h"
#include "engine/graphics/SoftRenderContext.h"
#include "engine/ui/Button.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/ListBox.h"
#include "engine/ui/ScreenLayoutLoader.h"
#include "engine/ui/TextItem.h"
#include "engine/ui/TransitionScreen.h"
#include "game/app/between/MapPin.h"
#include "game/app/between/MapScreen.h"
#include "game/app/between/TrophyMapScreen.h"
#include "game/app/profile/HeroChooserScreen.h"
#include "game/app/profile/UserListScreen.h"
#include "game/data/DataTree.h"
#include "game/play/LevelStartStates.h"
#include "game/play/PlayController.h"
#include "game/play/PlayStates.h"
#include "game/world/GameScreen.h"
#include "game/world/LevelManifest.h"
#include "game/world/StringTable.h"
#include "game/world/Theme.h"
#include "support/NullProfileHost.h"
#include "support/NullMapHost.h"
#include "support/ScreenCheck.h"

using namespace game;

namespace {

// The tests here feed shipped XML to the real screen classes and look at the result in three ways:
// components looked up by name, the drawn parts checked for faults, and pictures painted in
// software. Text and animation come first and checks second: a screen is loaded, filled or
// initialised, run for some frames where it moves, and only then examined. The tests share the
// fixture's app, whose log shows whether loading was quiet, and its paths. The pivot test builds
// no screen and reads the XML itself.
class ShippedScreens : public test::ShippedTree {
protected:
    // Paints the screen as it stands, without running a frame, so the caller must first bring it
    // to the state the picture should show.
    void draw(engine::Component& screen, const std::string& picture)
    {
        engine::Ref<engine::MemoryBitmap> out = new engine::MemoryBitmap;
        out->allocate(640, 480);
        engine::Ref<engine::SoftRenderContext> context = new engine::SoftRenderContext(out.get());
        context->setColor(engine::Color(0.25f, 0.35f, 0.3f, 1.0f));
        // The backdrop goes down before the screen, so parts the screen leaves uncovered show this
        // colour.
        context->fillRect(engine::Rect(0, 0, 640, 480));
        screen.draw(*context);
        // Creates missing parent folders too and does nothing when the folder is already there, so
        // any test may be the first to draw.
        std::filesystem::create_directories(paths.data / "sheets");
        const std::filesystem::path png = paths.data / "sheets" / picture;
        test::writePng(png, *out);
        std::cout << "[ picture  ] " << png.string() << "\n";
    }

    // As a fixture member it is built before the test body starts and outlives the managers and
    // screens made there.
    test::ProfileStore store;
};

// Three users are added before the screen is made on the manager, so the list has rows 0 to 2 once
// init has run.
TEST_F(ShippedScreens, TheUserSelectHoldsItsListAndButtons)
{
    UserManager users;
    ASSERT_TRUE(users.open(test::kCompany, test::kProduct));
    for (const char* name : { "Alice", "bob", "Carol" }) {
        engine::Ref<UserProfile> profile = new UserProfile(name);
        users.addUser(profile.get());
    }
    engine::Ref<UserListScreen> screen = new UserListScreen(&users);
    ASSERT_TRUE(screen->loadLayout("res/screenLayouts/userSelect.xml"));
    // Read before init, so an entry here comes from loading the layout and not from filling the
    // list.
    EXPECT_TRUE(app.takeLog().empty());
    screen->init();
    // Fatal, because the list is dereferenced further down.
    ASSERT_NE(screen->getList(), nullptr);
    for (const char* name : { "new", "delete", "ok" })
        EXPECT_NE(screen->find<engine::Button>(name), nullptr) << name;
    EXPECT_EQ(screen->getDefaultAction(), "userSelectOk");
    EXPECT_GE(screen->getList()->getVisibleRowCount(), 4);
    // Index 2 is the last of the three rows.
    EXPECT_EQ(screen->getList()->getSelectedIndex(), 2);
    EXPECT_FALSE(screen->isFull());
    draw(*screen, "userSelect.png");
}

class AllUnlocked : public test::NullProfileHost {
public:
    // Doc alone is locked; the other four heroes are open.
    bool isHeroLocked(const std::string& name) override { return name == "Doc"; }
    // The key is part of the answer, so a text on the screen shows which string was asked for.
    std::string getString(const std::string& name) const override { return "Text of " + name + "."; }
};

// The buttons are fired through notifyClick before init has run, so no pointer or hit test is
// involved and Doc's button must answer too, although the host reports him locked. The log is
// checked twice, once for loading and once for init.
TEST_F(ShippedScreens, TheHeroChooserHoldsEveryHeroButtonAndTheDescription)
{
    AllUnlocked host;
    engine::Ref<HeroChooserScreen> screen = new HeroChooserScreen(&host);
    ASSERT_TRUE(screen->loadLayoutFile("res/screenLayouts/heroChooser.xml"));
    EXPECT_TRUE(app.takeLog().empty());
    ASSERT_NE(screen->find<engine::TextItem>("heroDescText"), nullptr);
    EXPECT_NE(screen->getComponent("docGrp"), nullptr);
    // Each hero button fires the choice of its own hero.
    class Actions : public engine::ActionListener {
    public:
        void onAction(const std::string& action) override { fired.insert(action); }
        // A set keeps one copy of an action, so the count of 1 below means fired at least once.
        std::set<std::string> fired;
    } actions;
    screen->setActionListener(&actions);
    for (const char* hero : { "Derad", "Dizzy", "Rizzo", "Bozz", "Doc" }) {
        // The hero's name builds both ends of the check: "Derad" looks up the button "DeradBtn"
        // and expects the action "heroChooseDerad".
        auto* button = screen->find<engine::Button>(std::string(hero) + "Btn");
        ASSERT_NE(button, nullptr) << hero;
        button->notifyClick();
        EXPECT_EQ(actions.fired.count(std::string("heroChoose") + hero), 1u) << hero;
    }
    EXPECT_NE(screen->find<engine::Button>("cancel"), nullptr);
    EXPECT_EQ(screen->getCancelAction(), "heroChooseCancel");
    screen->init();
    EXPECT_TRUE(app.takeLog().empty());
    draw(*screen, "heroChooser.png");
}

// The widest text the game puts into a layout's empty text, by layout and component name, so that the rules
// are checked on the screen as a player meets it.
const std::map<std::string, std::map<std::string, std::string>> kFilledTexts = {
    { "res/screenLayouts/levelStartNormal.xml",
        { { "levelHeaderText", "Level:50" }, { "readyText", "READY" } } },
    { "res/screenLayouts/levelStartNormalBonus.xml", { { "readyText", "READY" } } },
    { "res/screenLayouts/levelEndNormal.xml",
        { { "longChainCountText", "20" }, { "longChainBonusText", "4,000" }, { "totalScoreText", "1,234,567" },
            { "heroRankText", "Platinum" }, { "medalPersonalBestText", "Platinum)" } } },
    { "res/screenLayouts/levelEndBonus.xml",
        { { "timeLeftText", "0:02:59" }, { "timeBonusText", "89,500" }, { "totalScoreText", "1,234,567" },
            { "heroRankText", "Platinum" } } },
    { "res/screenLayouts/heroUnlockNotify.xml", { { "congratsText", "Rizzo joins the dash!" } } },
    { "res/screenLayouts/highScoreScreen.xml", { { "highScoreTitle", "ADVENTURE - THIS COMPUTER" } } },
};

// Layouts without an entry in kFilledTexts stay as loaded. A missing text item ends only this
// function, because a fatal assertion returns from the function it stands in; the caller carries
// on with its checks.
void fillTexts(engine::ScreenLayout& layout, const std::string& file)
{
    const auto texts = kFilledTexts.find(file);
    if (texts == kFilledTexts.end())
        return;
    for (const auto& [name, text] : texts->second) {
        auto* item = layout.find<engine::TextItem>(name);
        ASSERT_NE(item, nullptr) << file << ": " << name;
        item->setText(text);
    }
}

// Each fault is a non-fatal failure, so one run reports all the faults of a screen and goes on to
// the next.
void expectSound(engine::Component& screen, const std::string& where)
{
    for (const std::string& fault : test::screenFaults(screen))
        ADD_FAILURE() << where << ": " << fault;
}

// A map host on the shipped themes and strings, with a medal on four levels of every five.
class ShippedMapHost : public test::NullMapHost {
public:
    // The fields below are initialised before this body runs, though they are declared after it,
    // so the themes and strings exist by the time they are loaded.
    ShippedMapHost()
    {
        base->load("res/Themes/baseTheme.xml");
        menu->load("res/Themes/menuTheme.xml");
        menu->setParent(base.get());
        strings->load("res/menuAssets/menuStrings.xml");
    }
    std::string getString(const std::string& name) const override { return strings->getString(name); }
    Theme* getBaseTheme() const override { return base.get(); }
    Theme* getMenuTheme() const override { return menu.get(); }
    // Index 0 gives value 0, index 4 gives 4 and index 5 starts again at 0, so any five levels in
    // a row cover all five values. The index must not be negative, as the remainder would be
    // negative too.
    game::Medal getLevelMedal(GameMode, int32_t index) override { return static_cast<game::Medal>(index % 5); }
    int32_t getMaxLevel(GameMode) override { return MapScreen::kLastLevel; }

    engine::Ref<Theme> base = new Theme;
    engine::Ref<Theme> menu = new Theme;
    engine::Ref<StringTable> strings = new StringTable;
};

// Steps of a thirtieth of a second run until the time is used up, so 0.4 seconds is about 12
// updates. A duration of zero or less runs none.
void runFrames(engine::Component& component, float seconds)
{
    engine::FrameEvent frame;
    frame.elapsed = 1.0f / 30.0f;
    for (float t = 0.0f; t < seconds; t += frame.elapsed)
        component.update(frame);
}

// A tooltip is a panel that holds its parts: its medal and texts lie within the panel, and the medal covers
// no text.
void expectTooltipOnItsPanel(engine::Container& tooltip, const std::string& where)
{
    const std::vector<test::DrawnPart> parts = test::drawnParts(tooltip);
    ASSERT_GE(parts.size(), 3u) << where;
    ASSERT_FALSE(parts.front().isText) << where << ": the panel is drawn first";
    const engine::RectF& panel = parts.front().rect;
    // Shared edges count as inside, so a part may reach exactly to the panel's border.
    const auto within = [](const engine::RectF& outer, const engine::RectF& inner) {
        return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right
            && inner.bottom <= outer.bottom;
    };
    // Strict comparisons: a medal that ends at x = 40 does not overlap a text that starts at 40.
    const auto overlap = [](const engine::RectF& a, const engine::RectF& b) {
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    };
    // Part 0 is the panel itself, so the walk starts at 1.
    for (size_t i = 1; i < parts.size(); ++i) {
        EXPECT_TRUE(within(panel, parts[i].rect))
            << where << ": " << (parts[i].isText ? "\"" + parts[i].what + "\"" : "the medal") << " leaves the panel";
        // After the panel, a part that is not text is taken to be the medal; texts need only the
        // panel check above.
        if (parts[i].isText)
            continue;
        for (const test::DrawnPart& text : parts) {
            if (text.isText) {
                EXPECT_FALSE(overlap(parts[i].rect, text.rect))
                    << where << ": the medal covers \"" << text.what << "\"";
            }
        }
    }
}

// Every pin of every chapter of both manifests with its tooltip faded in, one pin at a time.
void expectSoundTooltips(MapScreen& map, const std::string& manifestFile)
{
    LevelManifest manifest;
    ASSERT_TRUE(manifest.load(manifestFile));
    map.setVisible(true);
    for (int32_t level = 1; level <= MapScreen::kLastLevel;) {
        map.show(level, &manifest);
        // Stops the walk before back() is called on an empty list below.
        if (map.getPins().empty())
            break;
        for (MapPin* pin : map.getPins()) {
            pin->showTooltip();
            // Gives the tooltip time to fade in before it is measured; the same wait after
            // hideTooltip lets it go before the next pin's turn.
            runFrames(map, 0.4f);
            const std::string where = manifestFile + ", the tooltip of level " + std::to_string(pin->getLevel());
            expectSound(map, where);
            expectTooltipOnItsPanel(*pin->getTooltip(), where);
            pin->hideTooltip();
            runFrames(map, 0.4f);
        }
        // Relies on the last pin having the chapter's highest level: if the pins run from 1 to 5,
        // the next chapter is asked for with 6.
        const int32_t next = map.getPins().back()->getLevel() + 1;
        // The loop has no step of its own, so a chapter that does not lead forward would otherwise
        // repeat for ever.
        if (next <= level)
            break;
        level = next;
    }
}

TEST_F(ShippedScreens, EveryTextLiesInsideTheWindowAndItsPanel)
{
    // The themes first and the layouts after them, as the game loads them: a picture they share keeps the
    // pivot the last of them gave it.
    ShippedMapHost host;
    std::vector<std::string> layouts = test::shippedFiles(paths.tree, "res/screenLayouts", ".xml");
    // A floor on the count, so that an empty or half-built tree cannot pass by giving the loop
    // nothing to check.
    ASSERT_GE(layouts.size(), 30u);
    for (const std::string& file : layouts) {
        engine::Ref<engine::TransitionScreen> layout = new engine::TransitionScreen;
        ASSERT_TRUE(layout->loadLayout(file)) << file;
        // Must come before the check, since an empty text would not show whether the widest one
        // fits its panel.
        fillTexts(*layout, file);
        expectSound(*layout, file);
    }

    // The level-start board as the level's intro fills it, and the countdown's text over it.
    {
        engine::Ref<GameScreen> screen = new GameScreen;
        screen->setVisible(true);
        // The controller is made on the screen's plain pointer and declared after it, so at the
        // end of the block its reference is released first.
        engine::Ref<PlayController> controller = new PlayController(screen.get());
        engine::Ref<Theme> base = new Theme;
        base->load("res/Themes/baseTheme.xml");
        engine::Ref<Theme> world = new Theme;
        world->load("res/Themes/meadowTheme.xml");
        world->setParent(base.get());
        controller->setTheme(world.get());
        controller->setName("Retro Meadow Rush");
        // Theme and name are set before the start screens are built, and the board is shown before
        // its centre text is asked for.
        controller->buildStartScreens();
        showNormalStartScreen(*controller);
        ASSERT_NE(controller->startBoard().getCentreText(), nullptr);
        for (const char* word : { "READY", "SET", "GO!" }) {
            controller->startBoard().getCentreText()->setText(word);
            // A second of frames passes after each word, so the board is checked after it has been
            // updated with that text.
            runFrames(*screen, 1.0f);
            expectSound(*screen, std::string("the level-start board with ") + word);
        }
        controller->clearObjects();
    }

    // Each manifest gets fresh screens, so no pins or tooltips carry over from the other one. The
    // host is declared earlier in the test and outlives them.
    for (const char* manifest : { "res/levels/levelManifestNormal.xml", "res/levels/levelManifestRetro.xml" }) {
        engine::Ref<MapScreen> map = new MapScreen(host);
        map->init("res/screenLayouts/mapScreenLayout.xml");
        expectSoundTooltips(*map, manifest);
        engine::Ref<TrophyMapScreen> trophies = new TrophyMapScreen(host);
        trophies->init("res/screenLayouts/mapScreenTrophyLayout.xml");
        expectSoundTooltips(*trophies, manifest);
    }

    // The trophy map with the tooltip of a platinum level, for a look by eye.
    LevelManifest normal;
    ASSERT_TRUE(normal.load("res/levels/levelManifestNormal.xml"));
    engine::Ref<TrophyMapScreen> trophies = new TrophyMapScreen(host);
    trophies->init("res/screenLayouts/mapScreenTrophyLayout.xml");
    trophies->setVisible(true);
    // Shows the chapter that holds level 5; the loop then opens the tooltip of that one pin.
    trophies->show(5, &normal);
    for (MapPin* pin : trophies->getPins())
        if (pin->getLevel() == 5)
            pin->showTooltip();
    runFrames(*trophies, 0.4f);
    draw(*trophies, "trophyMapTooltip.png");
}

// The pivot a layout or theme asks of each picture it names. A picture is decoded once and shared, and its
// pivot is set on it, so two files that want different pivots for one picture shift each other's panels.
class PivotClaims : public engine::XmlDefaultHandler {
public:
    using Claims = std::map<std::string, std::map<int32_t, std::set<std::string>>>;
    // Holds the claims by reference, so one reader per file adds to a common map, which must
    // outlive them all. It goes from picture to pivot, 1 for centre and 0 for upper left, to the
    // files that ask for it.
    PivotClaims(Claims& claims, std::string file)
        : m_claims(claims)
        , m_file(std::move(file))
    {
    }

    // The default differs by kind. A theme image without a pivot counts as centred, a layout image
    // without one makes no claim, and a button or check box is upper left unless it says "center".
    void startElement(const std::string& element, const engine::AttributeSet& a) override
    {
        const std::string pivot = a.getString("pivot", "");
        if (element == "theme") {
            // The theme element starts before the images inside it, so the base path is known when
            // they are read.
            m_basePath = a.getString("basePath", "");
        } else if (element == "image" && m_isTheme) {
            const std::string file = a.getString("file", "");
            // A file name is taken relative to the base path: "a/b" and "c.png" give "a/b/c.png".
            // Without one, fullPath is used as it stands.
            claim(file.empty() ? a.getString("fullPath", "") : m_basePath + "/" + file, pivot == "center" || pivot.empty());
        } else if (element == "image") {
            if (pivot == "center" || pivot == "upperleft")
                claim(a.getString("file", ""), pivot == "center");
        } else if (element == "imageButton" || element == "checkBox") {
            // Each state picture is claimed separately; attributes the element lacks come back
            // empty and are dropped by claim.
            for (const char* key : { "upImg", "overImg", "activeImg", "uncheckedImg", "uncheckedOverImg", "checkedImg",
                     "checkedOverImg" })
                claim(a.getString(key, ""), pivot == "center");
        }
    }
    // Runs before the first element, so the kind of file is settled in time. Position 0 means the
    // path begins with the themes folder.
    void startDocument() override { m_isTheme = m_file.find("res/Themes/") == 0; }

private:
    void claim(const std::string& picture, bool centred)
    {
        // A file that names a picture many times with one pivot is kept once; a file that uses
        // both pivots appears under both.
        if (!picture.empty())
            m_claims[picture][centred ? 1 : 0].insert(m_file);
    }

    Claims& m_claims;
    std::string m_file;
    std::string m_basePath;
    bool m_isTheme = false;
};

TEST_F(ShippedScreens, EveryPictureIsGivenOnePivotByAllTheFilesThatNameIt)
{
    PivotClaims::Claims claims;
    for (const char* folder : { "res/screenLayouts", "res/Themes" }) {
        for (const std::string& file : test::shippedFiles(paths.tree, folder, ".xml")) {
            // A new reader for each file keeps one theme's base path from reaching the next file,
            // while the claims add up.
            PivotClaims reader(claims, file);
            app.parseXmlFile(file, &reader);
        }
    }
    ASSERT_GE(claims.size(), 100u);
    for (const auto& [picture, byPivot] : claims) {
        // One key means that all the files agree; a conflict has both.
        if (byPivot.size() < 2)
            continue;
        std::string files;
        // The map is ordered by key, so the upper left files are listed before the centred ones.
        for (const auto& [pivot, names] : byPivot)
            for (const std::string& name : names)
                files += "\n  " + std::string(pivot == 1 ? "centre: " : "upper left: ") + name;
        ADD_FAILURE() << picture << " is given two pivots:" << files;
    }
}

// Adds to the list without clearing it and goes through hidden components as well, so boxes that a
// screen shows only later are found too.
void collectEditBoxes(engine::Component& component, std::vector<engine::EditBox*>& out)
{
    if (auto* box = dynamic_cast<engine::EditBox*>(&component))
        out.push_back(box);
    if (auto* container = dynamic_cast<engine::Container*>(&component))
        for (size_t i = 0; i < container->getChildCount(); ++i)
            collectEditBoxes(*container->getChild(i), out);
}

// The caret of every shipped edit box stands just after the last letter typed, not over it.
TEST_F(ShippedScreens, EveryEditBoxShowsItsCaretAfterTheText)
{
    size_t boxes = 0;
    for (const std::string& file : test::shippedFiles(paths.tree, "res/screenLayouts", ".xml")) {
        engine::Ref<engine::ScreenLayout> layout = new engine::ScreenLayout;
        ASSERT_TRUE(layout->loadLayout(file)) << file;
        std::vector<engine::EditBox*> found;
        collectEditBoxes(*layout, found);
        for (engine::EditBox* box : found) {
            ++boxes;
            // Each text replaces the one before it, so the caret has to follow both longer and
            // shorter texts in the same box.
            for (const char* typed : { "W", "Walker", "1234" }) {
                SCOPED_TRACE(file + ": " + typed);
                box->setText(typed);
                // The caret is looked up among the drawn parts, so it is made visible first.
                box->getCursor()->setVisible(true);
                const std::vector<test::DrawnPart> parts = test::drawnParts(*box);
                const auto text = std::find_if(parts.begin(), parts.end(), [](const auto& p) { return p.isText; });
                // Found by its component and not by its kind, so no other part of the box can be
                // mistaken for it.
                const auto caret = std::find_if(
                    parts.begin(), parts.end(), [box](const auto& p) { return p.component == box->getCursor(); });
                // Both searches return end() when nothing matches, and that must not be
                // dereferenced below.
                ASSERT_NE(text, parts.end());
                ASSERT_NE(caret, parts.end());
                // Allows one pixel of overlap and four of gap: for a text that ends at 100 the
                // caret may start from 99 to 104.
                EXPECT_GE(caret->rect.left, text->rect.right - 1.0f);
                EXPECT_LE(caret->rect.left, text->rect.right + 4.0f);
            }
        }
    }
    // Without this floor the test would pass when no edit box was found at all.
    EXPECT_GE(boxes, 3u);
}

} // namespace
