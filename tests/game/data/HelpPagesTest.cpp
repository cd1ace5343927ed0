// The help pages the game ships, one per thing a run explains before it first shows it: each is read
// through the real layout loader from the data tree and from the packed archive, holds what the help screen
// and its state use, names only shipped pictures and sounds, keeps its lines inside the panel, and a few
// are drawn into the build tree for a look by eye.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "DataTree.h"
#include "engine/core/Signal.h"
#include "engine/graphics/Font.h"
#include "engine/ui/Button.h"
#include "engine/ui/Checkbox.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScreenLayoutLoader.h"
#include "engine/ui/TextItem.h"
#include "engine/ui/TransitionScreen.h"
#include "support/FakeApp.h"

namespace fs = std::filesystem;

namespace {

using engine::Ref;

constexpr const char* kFolder = "res/screenLayouts/help/";

const char* const kPages[] = {
    "helpControls", "helpBasics", "helpWarps", "helpOneWay", "helpBombWimbit", "helpOneUpWimbit", "helpLetters", "helpJewels",
    "helpAutoSort", "helpChainCounter", "helpColorChanger", "helpFallIn", "helpFreezePickup", "helpZoogZapper",
    "helpWimbitPop", "helpDash", "helpSimpleZoog", "helpArmorZoog", "helpCloakZoog", "helpFireZoog",
    "helpBombShooterZoog", "helpShooterZoog", "helpGuardZoog", "helpTunnelZoog", "helpGrandMasterZoog",
};

// The panel behind the page (levelEndPanel.png at x 90, 460 wide), less a margin on each side.
constexpr int32_t kPanelLeft = 90 + 12;
constexpr int32_t kPanelRight = 90 + 460 - 12;

std::string pathOf(const std::string& page) { return kFolder + page + ".xml"; }

// Every file a layout names: pictures of images and check boxes, and the buttons' sounds.
class NamedFiles : public engine::XmlDefaultHandler {
public:
    void startElement(const std::string&, const engine::AttributeSet& a) override
    {
        for (const char* key : { "file", "uncheckedImg", "uncheckedOverImg", "checkedImg", "checkedOverImg",
                 "overSound", "activeSound" })
            if (!a.getString(key, "").empty())
                files.insert(a.getString(key, ""));
    }

    std::set<std::string> files;
};

// The pictures of a page's picture row (the group "helpImageGroup" and the groups in it) as their files and
// their places in the row: x of the picture's pivot and its horizontal scale.
class PictureRow : public engine::XmlDefaultHandler {
public:
    struct Picture {
        std::string file;
        float x = 0.0f;
        float scale = 1.0f;
    };

    void startElement(const std::string& name, const engine::AttributeSet& a) override
    {
        if (name == "group") {
            const bool row = a.getString("name", "") == "helpImageGroup";
            if (row || m_depth > 0) {
                const Frame outer = m_frames.empty() ? Frame {} : m_frames.back();
                const float x = row ? 0.0f : a.getFloat("x", 0.0f);
                m_frames.push_back({ outer.x + outer.scale * x, outer.scale * a.getFloat("scaleX", 1.0f) });
                ++m_depth;
            }
        } else if (name == "image" && m_depth > 0) {
            const Frame& frame = m_frames.back();
            pictures.push_back({ a.getString("file", ""), frame.x + frame.scale * a.getFloat("x", 0.0f),
                frame.scale * a.getFloat("scaleX", 1.0f) });
        }
    }
    void endElement(const std::string& name) override
    {
        if (name == "group" && m_depth > 0) {
            m_frames.pop_back();
            --m_depth;
        }
    }

    std::vector<Picture> pictures;

private:
    struct Frame {
        float x = 0.0f;
        float scale = 1.0f;
    };
    std::vector<Frame> m_frames;
    int32_t m_depth = 0;
};

class Actions : public engine::SignalReceiver {
public:
    void onAction(const std::string& action) { fired.push_back(action); }
    std::vector<std::string> fired;
};

// The pictures below a component, depth first.
void collectImages(engine::Component* component, std::vector<engine::Image*>& out)
{
    if (auto* image = dynamic_cast<engine::Image*>(component))
        out.push_back(image);
    if (auto* container = dynamic_cast<engine::Container*>(component))
        for (size_t i = 0; i < container->getChildCount(); ++i)
            collectImages(container->getChild(i), out);
}

class HelpPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fs::exists(paths.tree / "res/screenLayouts/helpScreen.xml")) << "the data tree is built with the tests";
        app.setBaseDirectory(paths.tree.string() + "/");
        app.setUseDiskFiles(true);
        engine::ScreenLayoutLoader::install();
    }

    Ref<engine::TransitionScreen> load(const std::string& page)
    {
        Ref<engine::TransitionScreen> screen = new engine::TransitionScreen;
        EXPECT_TRUE(screen->loadLayout(pathOf(page))) << page;
        return screen;
    }

    const test::DataPaths paths;
    test::FakeApp app;
};

TEST_F(HelpPages, EveryPageIsShippedAndNothingElseIsInTheFolder)
{
    std::set<std::string> expected;
    for (const char* page : kPages)
        expected.insert(pathOf(page));
    std::set<std::string> shipped;
    for (const fs::directory_entry& e : fs::directory_iterator(paths.tree / kFolder))
        shipped.insert(fs::relative(e.path(), paths.tree).generic_string());
    EXPECT_EQ(shipped, expected);
}

TEST_F(HelpPages, EachPageHoldsWhatTheHelpScreenUses)
{
    for (const char* page : kPages) {
        SCOPED_TRACE(page);
        Ref<engine::TransitionScreen> screen = load(page);
        const std::vector<std::string> log = app.takeLog();
        EXPECT_TRUE(log.empty()) << log.front();

        auto* title = screen->find<engine::TextItem>("helpTitle");
        ASSERT_NE(title, nullptr);
        EXPECT_FALSE(title->getText().empty());
        for (const char* name : { "helpText", "helpText2" }) {
            auto* text = screen->find<engine::TextItem>(name);
            ASSERT_NE(text, nullptr) << name;
            EXPECT_FALSE(text->getText().empty()) << name;
        }

        auto* tips = screen->find<engine::Checkbox>("tipsEnabledCheck");
        ASSERT_NE(tips, nullptr);
        EXPECT_FALSE(tips->isChecked()) << "the tips stay on unless the player ticks the box";

        auto* done = screen->find<engine::Button>("helpScreenDoneButton");
        ASSERT_NE(done, nullptr);
        Actions actions;
        screen->actionSignal.connect(&actions, &Actions::onAction);
        done->notifyClick();
        EXPECT_EQ(actions.fired, std::vector<std::string> { "helpScreenDone" });

        auto* group = screen->find<engine::Container>("helpImageGroup");
        ASSERT_NE(group, nullptr);
        std::vector<engine::Image*> pictures;
        collectImages(group, pictures);
        ASSERT_FALSE(pictures.empty()) << "the page shows the thing it explains";
        for (engine::Image* picture : pictures)
            EXPECT_NE(picture->getBitmap(), nullptr) << picture->getName();
    }
}

TEST_F(HelpPages, EveryLineFitsOnThePanel)
{
    for (const char* page : kPages) {
        SCOPED_TRACE(page);
        Ref<engine::TransitionScreen> screen = load(page);
        const struct {
            const char* name;
            const char* font;
        } lines[] = {
            { "helpTitle", "res/fonts/hudTimer.xml" },
            { "helpText", "res/fonts/hudText.xml" },
            { "helpText2", "res/fonts/hudText.xml" },
            { "helpText3", "res/fonts/hudText.xml" },
        };
        for (const auto& line : lines) {
            auto* text = screen->find<engine::TextItem>(line.name);
            if (!text)
                continue;
            engine::Font* font = app.getFont(line.font);
            ASSERT_NE(font, nullptr) << line.font;
            const int32_t width = font->getStringWidth(text->getText());
            const float centre = text->getPosition().x;
            EXPECT_GE(centre - width / 2.0f, kPanelLeft) << line.name << ": " << text->getText();
            EXPECT_LE(centre + width / 2.0f, kPanelRight) << line.name << ": " << text->getText();
        }
    }
}

TEST_F(HelpPages, TheControlsPageSaysTheMouseSteersByWhereThePointerLiesFromTheCentre)
{
    Ref<engine::TransitionScreen> screen = load("helpControls");
    std::string said;
    for (const char* name : { "helpText", "helpText2", "helpText3" })
        if (auto* text = screen->find<engine::TextItem>(name))
            said += text->getText() + " ";
    EXPECT_NE(said.find("mouse"), std::string::npos) << said;
    EXPECT_NE(said.find("from the window's centre"), std::string::npos) << said;
}

// A page's pictures show the thing it explains; an arrow pointing off the page at either end of the row reads
// as a button that turns the page, and the page has none.
TEST_F(HelpPages, NoPictureRowEndsInAnArrowPointingOffThePage)
{
    const std::map<std::string, int32_t> outwards = { { "res/Themes/base/moveArrowWest.png", -1 },
        { "res/Themes/base/moveArrowEast.png", 1 }, { "res/Themes/meadow/oneWayWest.png", -1 },
        { "res/Themes/meadow/oneWayEast.png", 1 } };
    for (const char* page : kPages) {
        PictureRow row;
        app.parseXmlFile(pathOf(page), &row);
        ASSERT_FALSE(row.pictures.empty()) << page;
        const PictureRow::Picture* ends[2] = { nullptr, nullptr };
        float left = 0.0f, right = 0.0f;
        for (const PictureRow::Picture& picture : row.pictures) {
            engine::Bitmap* bitmap = app.getImage(picture.file);
            ASSERT_NE(bitmap, nullptr) << page << ": " << picture.file;
            const float half = 0.5f * static_cast<float>(bitmap->getWidth()) * picture.scale;
            if (!ends[0] || picture.x - half < left) {
                ends[0] = &picture;
                left = picture.x - half;
            }
            if (!ends[1] || picture.x + half > right) {
                ends[1] = &picture;
                right = picture.x + half;
            }
        }
        for (int32_t side = 0; side < 2; ++side) {
            const auto arrow = outwards.find(ends[side]->file);
            EXPECT_FALSE(arrow != outwards.end() && arrow->second == (side == 0 ? -1 : 1))
                << page << ": the row's " << (side == 0 ? "left" : "right") << " end is an arrow pointing off the page";
        }
    }
}

TEST_F(HelpPages, EveryFileAPageNamesIsShippedAndInTheArchive)
{
    std::map<std::string, std::set<std::string>> named;
    for (const char* page : kPages) {
        NamedFiles files;
        app.parseXmlFile(pathOf(page), &files);
        named[page] = files.files;
    }
    // From here on the game's reads come from the archive, as they do in play.
    test::FakeApp packed;
    packed.setBaseDirectory(paths.bin.string() + "/");
    ASSERT_TRUE(packed.addArchive((paths.bin / "OttumDash.tva").string()));
    for (const auto& [page, files] : named) {
        SCOPED_TRACE(page);
        EXPECT_FALSE(files.empty());
        for (const std::string& file : files) {
            EXPECT_TRUE(fs::is_regular_file(paths.tree / file)) << file;
            EXPECT_TRUE(packed.fileExists(file)) << file;
        }
        Ref<engine::TransitionScreen> screen = new engine::TransitionScreen;
        EXPECT_TRUE(screen->loadLayout(pathOf(page)));
        const std::vector<std::string> log = packed.takeLog();
        EXPECT_TRUE(log.empty()) << log.front();
    }
}

TEST_F(HelpPages, SomePagesAreDrawnForALook)
{
    for (const char* page : { "helpBasics", "helpChainCounter", "helpFireZoog", "helpControls", "helpDash", "helpGuardZoog",
             "helpOneWay" }) {
        Ref<engine::TransitionScreen> screen = load(page);
        const engine::Color behind(0.25f, 0.35f, 0.3f, 1.0f);
        test::drawSheet(paths, *screen, std::string(page) + ".png", &behind);
    }
    EXPECT_TRUE(app.takeLog().empty());
}

} // namespace
