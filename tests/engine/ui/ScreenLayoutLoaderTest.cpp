/*
 * Feeds layout XML to ScreenLayout::loadLayout and checks what comes out: the component tree, the
 * registered names, the actions fired and the log. The load() helper wraps a fragment in a root
 * element, writes it to the test temp folder as layout.xml and loads it by that bare name, which
 * works because the fixture points the app's base directory at that folder. One app, one action
 * recorder and one screen serve a whole test, so a second load adds to the same screen. The golden
 * test compares the text made by dump() with a stored file, so a change to that text needs a new
 * fixture. Parameterised suites cover failures, dropped elements, key codes and text tints, one
 * row per case.
 */
#include "engine/ui/ScreenLayoutLoader.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Exception.h"
#include "engine/graphics/Bitmap.h"
#include "engine/ui/Checkbox.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/Image.h"
#include "engine/ui/ImageButton.h"
#include "engine/ui/ListBox.h"
#include "engine/ui/ParticleSystem.h"
#include "engine/ui/RadioGroup.h"
#include "engine/ui/ScreenLayout.h"
#include "engine/ui/Selector.h"
#include "engine/ui/Table.h"
#include "engine/ui/TextButton.h"
#include "engine/ui/TextItem.h"
#include "support/UiTestApp.h"
#include "support/CaseName.h"

namespace {

using engine::Component;
using engine::Container;
using engine::Ref;
using engine::ScreenLayout;

// The fixtures of the source tree this program was built in, found upward from the program's own folder
// (the build tree lies inside the source tree). Not from __FILE__: with a shared compiler cache it is a
// path relative to wherever the compiler ran, or another tree's, so the test passed or failed by the
// working directory ctest gave it and by which tree's build filled the cache.
std::string fixtureDirectory()
{
    // The static initialiser runs the search on the first call only; later calls return the same
    // string.
    static const std::string found = [] {
        const std::filesystem::path fixtures = "tests/engine/ui/fixtures";
        // On Linux this link resolves to the running executable, so the search starts in the
        // folder that holds the program, whatever the working directory is.
        std::filesystem::path at = std::filesystem::read_symlink("/proc/self/exe").parent_path();
        // Climbs one folder at a time and stops at the root, which has no relative part. Without
        // that condition the loop would not end, because the parent of "/" is "/" again.
        for (; at.has_relative_path(); at = at.parent_path()) {
            if (std::filesystem::exists(at / fixtures / "everyElement.xml"))
                return (at / fixtures).string() + "/";
        }
        // Nothing was found on the way up, so the path stays relative and the fixtures are found
        // only when the working directory is the top of the source tree.
        return fixtures.string() + "/";
    }();
    return found;
}

// Gives the file's bytes unchanged. A file that cannot be opened gives an empty string rather than
// an exception, so a missing golden file shows up as a failed comparison.
std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Reads disk files from a folder of the test's own; a picture named "broken" fails to decode.
class LoaderTestApp : public test::UiTestApp {
public:
    LoaderTestApp() { setUseDiskFiles(true); }

    engine::Bitmap* loadImage(const std::string& path) override
    {
        // Matches anywhere in the path. The exception text matters: the missingPictureMidFile case
        // looks for "Unable to decode broken.png" in the log.
        if (path.find("broken") != std::string::npos)
            throw engine::Exception("Unable to decode " + path);
        return UiTestApp::loadImage(path);
    }
};

// Keeps actions in the order they fire, repeats included, so a test that compares the whole vector
// also catches an action fired twice or too early.
class ActionLog : public engine::ActionListener {
public:
    void onAction(const std::string& action) override { actions.push_back(action); }
    std::vector<std::string> actions;
};

// Writes up to six significant digits without trailing zeros, so 1.0f becomes "1" and 0.5f becomes
// "0.5". The longest results, such as "-3.40282e+38", fit the buffer easily.
std::string number(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string color(const engine::Color& c)
{
    return "(" + number(c.r) + "," + number(c.g) + "," + number(c.b) + "," + number(c.a) + ")";
}

// One line per component: what the layout file decides about it. Buttons, edit boxes and particle systems
// build their insides themselves, so only containers that the file fills are walked into.
void dump(Component* component, int depth, std::string& out)
{
    // The part common to all components, indented two spaces per level, so a grandchild of the
    // screen starts after four spaces. The tests below are separate ifs, not a chain: a component
    // that matches several classes gets the text of each.
    out += std::string(static_cast<size_t>(depth) * 2, ' ') + component->getTypeName() + " \""
        + component->getName() + "\" at " + number(component->getX()) + "," + number(component->getY())
        + " alpha " + number(component->getAlpha()) + " scale " + number(component->getScale().x) + ","
        + number(component->getScale().y);
    if (auto* text = dynamic_cast<engine::TextItem*>(component)) {
        out += " text \"" + text->getText() + "\" align " + std::to_string(text->getXAlign()) + ","
            + std::to_string(text->getYAlign()) + " style " + std::to_string(text->getStyle()) + " colorMode "
            + std::to_string(static_cast<uint32_t>(text->getColorMode())) + " " + color(text->getColor());
    }
    // The label's alignment is read here because buttons are not walked into further down, so the
    // label never gets a line of its own.
    if (auto* button = dynamic_cast<engine::TextButton*>(component)) {
        out += " label \"" + button->getText() + "\" align " + std::to_string(button->getLabel()->getXAlign())
            + "," + std::to_string(button->getLabel()->getYAlign());
    }
    if (auto* box = dynamic_cast<engine::Checkbox*>(component))
        out += box->isChecked() ? " checked" : " unchecked";
    if (auto* image = dynamic_cast<engine::Image*>(component)) {
        out += " alphaType " + std::to_string(image->getBitmap()->getAlphaType()) + " pivot "
            + std::to_string(image->getBitmap()->getPivot().x) + ","
            + std::to_string(image->getBitmap()->getPivot().y);
    }
    if (auto* list = dynamic_cast<engine::ListBox*>(component)) {
        out += " background " + color(list->getBackgroundColor()) + " selection "
            + color(list->getSelectionColor()) + (list->getFont() ? " font" : " no font");
    }
    if (auto* table = dynamic_cast<engine::Table*>(component)) {
        out += " rows " + std::to_string(table->getVisibleRowCount()) + " background "
            + color(table->getBackgroundColor()) + " columns";
        // Each column is written as name/width/alignment, in table order.
        for (const engine::TableColumn& column : table->getColumns())
            out += " " + column.name + "/" + std::to_string(column.width) + "/"
                + std::to_string(column.alignment);
    }
    if (auto* system = dynamic_cast<engine::ParticleSystem*>(component))
        out += system->isRunning() ? " running" : " stopped";
    if (auto* group = dynamic_cast<engine::RadioGroup*>(component))
        out += " selection \"" + group->getSelection() + "\"";
    out += "\n";
    const bool walk = dynamic_cast<engine::Button*>(component) == nullptr
        && dynamic_cast<engine::EditBox*>(component) == nullptr
        && dynamic_cast<engine::ParticleSystem*>(component) == nullptr;
    // Null for a component that cannot hold children, which ends the recursion at the leaves.
    auto* container = dynamic_cast<Container*>(component);
    if (!walk || !container)
        return;
    // Children are written in index order right after their parent, so the golden text fixes the
    // order of siblings as well as the nesting.
    for (size_t i = 0; i < container->getChildCount(); ++i)
        dump(container->getChild(i), depth + 1, out);
}

// Gives each test a fresh app, recorder and screen. The listener is set before any layout is
// loaded, so actions fired during loading are recorded too.
class ScreenLayoutLoaderTest : public ::testing::Test {
protected:
    ScreenLayoutLoaderTest()
    {
        app.setBaseDirectory(::testing::TempDir());
        screen->setActionListener(&actions);
    }

    // Returns the bare name, not the full path, so it can go straight to loadLayout, and so that
    // includes and expected log lines can speak of "layout.xml" wherever the temp folder is.
    std::string write(const std::string& name, const std::string& xml)
    {
        const std::string path = ::testing::TempDir() + name;
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before anything reads it.
        std::ofstream(path, std::ios::binary) << xml;
        return name;
    }

    // Loads a layout written from the text and tells whether loadLayout reported success.
    bool load(const std::string& xml)
    {
        return screen->loadLayout(write("layout.xml", "<layout>" + xml + "</layout>"));
    }

    std::string tree()
    {
        std::string out;
        dump(screen.get(), 0, out);
        return out;
    }

    // Declared first so that it is built before the screen and destroyed after it; members go in
    // reverse order, so the recorder also outlives the fixture's hold on the screen.
    LoaderTestApp app;
    ActionLog actions;
    Ref<ScreenLayout> screen = new ScreenLayout;
};

TEST_F(ScreenLayoutLoaderTest, EveryElementBuildsTheTreeOfTheGoldenDump)
{
    // Replaces the temp folder set by the fixture, so that the layout's bare name is looked up
    // among the stored fixtures.
    app.setBaseDirectory(fixtureDirectory());
    ASSERT_TRUE(screen->loadLayout("everyElement.xml"));
    EXPECT_EQ(tree(), readText(fixtureDirectory() + "everyElement.dump"));

    EXPECT_EQ(screen->getDefaultAction(), "play");
    EXPECT_EQ(screen->getCancelAction(), "quit");
    for (const char* name : { "background", "_Image_", "title", "_Text_", "playButton", "quitButton", "panel",
             "soundOptionCheck", "pages", "page1", "page2", "difficulty", "easy", "hard", "includedText",
             "playerName", "levels", "scores", "tableFrame", "nested" })
        EXPECT_NE(screen->getComponent(name), nullptr) << name;
    EXPECT_EQ(screen->getComponent("sparkles"), nullptr);
    // The edit box is found under the name it was registered with although its own name is empty,
    // so lookup goes by the screen's registry and not by getName().
    EXPECT_EQ(screen->getComponent("playerName")->getName(), "");

    // The codes of Q, space and M. The log is not cleared after the load, so whatever fired while
    // loading stands ahead of the actions of these three keys.
    for (int32_t key : { 81, 32, 77 })
        screen->handleKey(key);
    EXPECT_EQ(actions.actions, (std::vector<std::string> { "hard", "quit", "jump", "music" }));
}

TEST_F(ScreenLayoutLoaderTest, AButtonWithoutActionFiresDefaultAction)
{
    ASSERT_TRUE(load("<imageButton upImg=\"up_10x10.png\"/>"
                     "<checkBox uncheckedImg=\"off_8x8.png\" checkedImg=\"on_8x8.png\" name=\"box\"/>"));
    // "_ImgButton_" is the name under which an image button without a name attribute is
    // registered, as "_Image_" is for an image.
    for (const char* name : { "_ImgButton_", "box" }) {
        auto* button = screen->find<engine::Button>(name);
        ASSERT_NE(button, nullptr);
        engine::MouseEvent event;
        // Enter, press and release together make one click, so each of the two buttons adds
        // exactly one entry to the log.
        button->mouseEnter(event);
        button->leftButtonDown(event);
        button->leftButtonUp(event);
    }
    EXPECT_EQ(actions.actions, (std::vector<std::string> { "defaultAction", "defaultAction" }));
}

TEST_F(ScreenLayoutLoaderTest, TwoImagesWithoutNameRegisterTheLaterOne)
{
    ASSERT_TRUE(load("<image file=\"a_10x10.png\"/><image file=\"b_10x10.png\" x=\"5\"/>"));
    ASSERT_EQ(screen->getChildCount(), 2u);
    // Both images fall back to the same registered name. The second takes over the entry, while
    // the first remains child 0 and can be reached only by index.
    EXPECT_EQ(screen->getComponent("_Image_"), screen->getChild(1));
}

// One layout and what must remain of it. The title becomes the test's name, so it may hold only
// letters, digits and underscores. rootChildren lists the names of the screen's direct children in
// order, and an empty logLine means the log is not checked.
struct FailureCase {
    const char* title;
    const char* xml;
    bool loaded;
    std::vector<std::string> rootChildren;
    const char* logLine;
};

class LayoutFailureTest : public ScreenLayoutLoaderTest,
                          public ::testing::WithParamInterface<FailureCase> { };

TEST_P(LayoutFailureTest, WhatWasBuiltBeforeStays)
{
    const FailureCase& c = GetParam();
    // These helper files are written for every case, so that any row can include them. self.xml
    // includes itself, and badEnd.xml has a stray end tag between its two texts.
    write("group.xml", "<text string=\"included\" font=\"f.xml\" name=\"inc\"/>");
    write("self.xml",
        "<l><text string=\"self\" font=\"f.xml\" name=\"self\"/><include file=\"self.xml\"/></l>");
    write("badEnd.xml",
        "<l><text string=\"a\" font=\"f.xml\" name=\"a\"/></group>"
        "<text string=\"b\" font=\"f.xml\" name=\"b\"/></l>");
    EXPECT_EQ(load(c.xml), c.loaded);
    std::vector<std::string> names;
    for (size_t i = 0; i < screen->getChildCount(); ++i)
        names.push_back(screen->getChild(i)->getName());
    EXPECT_EQ(names, c.rootChildren);
    // Tests for the empty string, not for null, so each row must supply a logLine.
    if (*c.logLine) {
        EXPECT_TRUE(app.logContains(c.logLine)) << c.logLine;
    }
}

// An error in the main file makes the load fail, while the same stray end tag in an included file
// ends only that file: "a" stays, "b" is lost and "after" is still read. An include inside a group
// adds to the root, hence { "g", "inc" }. In the nested radio group the inner start tag opens
// nothing, yet its end tag closes the outer group, so "late" lands in the root.
INSTANTIATE_TEST_SUITE_P(Cases, LayoutFailureTest,
    ::testing::Values(
        FailureCase { "topLevelEndGroup",
            "<image file=\"a_4x4.png\" name=\"first\"/></group><image file=\"b_4x4.png\" name=\"second\"/>",
            false, { "first" }, "Mis-matched end group" },
        FailureCase { "missingPictureMidFile",
            "<image file=\"a_4x4.png\" name=\"first\"/><image file=\"broken.png\" name=\"bad\"/>"
            "<image file=\"b_4x4.png\" name=\"second\"/>",
            false, { "first" }, "Unable to decode broken.png" },
        FailureCase { "includeInsideAGroupGoesToTheRoot",
            "<group name=\"g\"><include file=\"group.xml\"/></group>", true, { "g", "inc" }, "" },
        FailureCase { "includedFileWithABadEndTagStopsOnlyThatFile",
            "<include file=\"badEnd.xml\"/><image file=\"b_4x4.png\" name=\"after\"/>", true,
            { "a", "after" }, "Mis-matched end group" },
        FailureCase { "nestedRadioGroupIsIgnored",
            "<radioGroup name=\"outer\"><radioGroup name=\"inner\"></radioGroup>"
            "<checkBox uncheckedImg=\"off_8x8.png\" checkedImg=\"on_8x8.png\" name=\"late\"/></radioGroup>",
            true, { "outer", "late" }, "" },
        FailureCase { "selfIncludeIsRefused", "<include file=\"self.xml\"/>", true, { "self" },
            "self.xml includes itself" },
        FailureCase { "rootIncludingItself",
            "<text string=\"x\" font=\"f.xml\" name=\"x\"/><include file=\"layout.xml\"/>", true, { "x" },
            "layout.xml includes itself" },
        FailureCase { "missingRequiredPicturesSkipOnly",
            "<imageButton upImg=\"noSize.png\" name=\"b\"/><checkBox uncheckedImg=\"off_8x8.png\" "
            "name=\"c\"/>"
            "<text string=\"t\" name=\"t\"/><textButton font=\"f.xml\" name=\"tb\"/>"
            "<image file=\"a_4x4.png\" name=\"kept\"/>",
            true, { "kept" }, "" }),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.title); });

TEST_F(ScreenLayoutLoaderTest, IncludesNestDeeperThanTheLimitAreRefused)
{
    // A few files more than the limit allows, so the chain is refused before it reaches its end.
    // The last file names a successor that is never written.
    const int files = engine::ScreenLayoutLoader::kMaxIncludeDepth + 3;
    for (int i = 0; i < files; ++i) {
        const std::string next = "chain" + std::to_string(i + 1) + ".xml";
        write("chain" + std::to_string(i) + ".xml",
            "<l><text string=\"t\" font=\"f.xml\" name=\"level" + std::to_string(i) + "\"/><include file=\""
                + next + "\"/></l>");
    }
    // Loaded directly and not through load(), so that chain0.xml is the outermost file and no
    // layout.xml takes up a level.
    ASSERT_TRUE(screen->loadLayout("chain0.xml"));
    // Each file that is read adds one text to the root: chain0.xml itself plus one for each
    // permitted level of include. With a limit of 8, for example, that would be 9 children out of
    // 11 files.
    EXPECT_EQ(screen->getChildCount(), static_cast<size_t>(engine::ScreenLayoutLoader::kMaxIncludeDepth + 1));
    EXPECT_TRUE(app.logContains("includes nested deeper than"));
}

// 50,000 groups and selectors nested in one another: the loader keeps the first kMaxNestingDepth levels,
// skips the rest with their content and a log line, reads on after them, and the screen releases.
TEST_F(ScreenLayoutLoaderTest, NestingDeeperThanTheLimitIsSkippedWithALogLine)
{
    constexpr int kDeep = 50000;
    std::string xml;
    // Even steps open a group and odd steps a selector. The closing loop runs backwards with the
    // same parity test, so each end tag meets its own start tag: step 49999 opens the innermost
    // selector and is closed first.
    for (int i = 0; i < kDeep; ++i)
        xml += i % 2 ? "<selector>" : "<group name=\"g" + std::to_string(i) + "\">";
    xml += "<text string=\"t\" font=\"f.xml\" name=\"innermost\"/>";
    for (int i = kDeep - 1; i >= 0; --i)
        xml += i % 2 ? "</selector>" : "</group>";
    xml += "<text string=\"t\" font=\"f.xml\" name=\"after\"/>";
    ASSERT_TRUE(load(xml));
    // The limit is spelled out in this text but taken from kMaxNestingDepth in the depth check
    // below, so a change of the limit has to be made here as well.
    EXPECT_TRUE(app.logContains("nested deeper than 64 in layout.xml; skipped with its content"));
    EXPECT_EQ(screen->getComponent("innermost"), nullptr);
    EXPECT_NE(screen->getComponent("after"), nullptr);
    // Only g0, which holds all the kept levels, and the text read after the nest.
    EXPECT_EQ(screen->getChildCount(), 2u);
    int depth = 0;
    // Follows the first child down and counts one per step. The deepest kept container is empty,
    // because what it held was skipped, so the walk ends there and depth equals the number of
    // nested containers. Had a text been kept inside it, the count would be one higher.
    for (Container* at = screen.get(); at && at->getChildCount() > 0; ++depth)
        at = dynamic_cast<Container*>(at->getChild(0));
    EXPECT_EQ(depth, engine::ScreenLayoutLoader::kMaxNestingDepth);
    // Drops the fixture's reference so that the nested tree is released here, in the test body.
    screen = nullptr;
}

// In disk mode an include of a device that never ends is refused at once.
TEST_F(ScreenLayoutLoaderTest, AnIncludedDeviceIsNotRead)
{
    // Only the include is given up: the load still succeeds and the text after it is built.
    ASSERT_TRUE(load("<include file=\"/dev/zero\"/><text string=\"t\" font=\"f.xml\" name=\"after\"/>"));
    EXPECT_TRUE(app.logContains("Not a regular file: /dev/zero"));
    EXPECT_NE(screen->getComponent("after"), nullptr);
}

TEST_F(ScreenLayoutLoaderTest, OneFileIncludesAtMostTheIncludeBudget)
{
    write("leaf.xml", "<text string=\"t\" font=\"f.xml\" name=\"leaf\"/>");
    std::string xml;
    // The includes stand side by side, so neither the depth limit nor the refusal of self-includes
    // applies. Repeats of one file count against the budget: of 70 tags, 64 each add a leaf and
    // the last six are ignored.
    for (int i = 0; i < engine::ScreenLayoutLoader::kMaxIncludedFiles + 6; ++i)
        xml += "<include file=\"leaf.xml\"/>";
    ASSERT_TRUE(load(xml));
    EXPECT_EQ(screen->getChildCount(), static_cast<size_t>(engine::ScreenLayoutLoader::kMaxIncludedFiles));
    EXPECT_TRUE(app.logContains("more than 64 included files; leaf.xml ignored"));
}

TEST_F(ScreenLayoutLoaderTest, TextSubOnAComponentThatIsNoTextIsSkipped)
{
    // Three substitutions in one file: one names a component of the wrong class, one a text, one
    // nothing at all. The load succeeds despite the two misses, and the text that was found is
    // changed.
    ASSERT_TRUE(
        load("<image file=\"a_4x4.png\" name=\"pic\"/><textSub name=\"pic\" string=\"x\"/>"
             "<text string=\"old\" font=\"f.xml\" name=\"label\"/><textSub name=\"label\" string=\"new\"/>"
             "<textSub name=\"nobody\" string=\"y\"/>"));
    EXPECT_TRUE(app.logContains("textSub names pic, which is a Image, not a text"));
    EXPECT_EQ(screen->find<engine::TextItem>("label")->getText(), "new");
}

// The attributes are pasted as they stand into a keyAction element, so a row decides both the key
// and whether a type is given.
struct KeyCase {
    const char* attributes;
    int32_t code; // 0: nothing bound
};

class KeyActionTest : public ScreenLayoutLoaderTest, public ::testing::WithParamInterface<KeyCase> { };

TEST_P(KeyActionTest, BindsTheCodeOfItsKey)
{
    ASSERT_TRUE(load(std::string("<keyAction action=\"go\" ") + GetParam().attributes + "/>"));
    // Sends every code from 1 to 255, so the count below proves that one code at most is bound.
    // Clearing the log and sending the expected code again then proves which one it is.
    for (int32_t code = 1; code < 256; ++code)
        screen->handleKey(code);
    EXPECT_EQ(actions.actions.size(), GetParam().code ? 1u : 0u);
    if (GetParam().code) {
        actions.actions.clear();
        screen->handleKey(GetParam().code);
        EXPECT_EQ(actions.actions, std::vector<std::string> { "go" });
    }
}

// Without a type the first character counts, so "5x" binds 53, the code of '5', and both "q" and
// "Q" bind 81. With type "int" the text is read as a number, and a negative or non-numeric value
// binds nothing. Bytes from 0x80 up and an empty key bind nothing either.
INSTANTIATE_TEST_SUITE_P(Cases, KeyActionTest,
    ::testing::Values(KeyCase { "key=\"q\"", 81 }, KeyCase { "key=\"Q\"", 81 }, KeyCase { "key=\"5x\"", 53 },
        KeyCase { "type=\"int\" key=\"32\"", 32 }, KeyCase { "type=\"int\" key=\"-4\"", 0 },
        KeyCase { "type=\"int\" key=\"space\"", 0 }, KeyCase { "key=\"\xE9\"", 0 },
        KeyCase { "key=\"\x80\"", 0 }, KeyCase { "key=\"\"", 0 }),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return test::caseName(info.param.attributes); });

TEST(ScreenLayoutLoaderKeys, AsciiCodesUpperCaseOnlySevenBitLetters)
{
    // 'z' is 122 and its capital is 32 lower, at 90. '[' is 91, directly after 'Z', and must come
    // back unchanged. The two bytes above 0x7F give 0, the value that stands for no key.
    EXPECT_EQ(engine::ScreenLayoutLoader::asciiKeyCode("z"), 90);
    EXPECT_EQ(engine::ScreenLayoutLoader::asciiKeyCode("\xFF"), 0);
    EXPECT_EQ(engine::ScreenLayoutLoader::asciiKeyCode("\xE0"), 0);
    EXPECT_EQ(engine::ScreenLayoutLoader::asciiKeyCode("["), 91);
}

struct DropCase {
    const char* element;
    const char* logLine;
};

class DroppedElementTest : public ScreenLayoutLoaderTest, public ::testing::WithParamInterface<DropCase> { };

// A layout element that cannot be built is left out with a line that names it, its file and why, and the
// elements after it are still read.
TEST_P(DroppedElementTest, IsLoggedWithItsReason)
{
    // The image placed after the element proves two things at once: reading went on, and, as the
    // only child, that the element itself left nothing behind.
    ASSERT_TRUE(load(std::string(GetParam().element) + "<image file=\"a_4x4.png\" name=\"after\"/>"));
    EXPECT_TRUE(app.logContains(GetParam().logLine)) << GetParam().logLine;
    ASSERT_EQ(screen->getChildCount(), 1u);
    EXPECT_EQ(screen->getChild(0)->getName(), "after");
}

// A textButton with neither font is reported for its font, so that is checked ahead of overFont.
// The imageButton row stops after "dropped: " and leaves the reason open. No name generator is
// passed, so these tests are numbered by their position in the list.
INSTANTIATE_TEST_SUITE_P(Cases, DroppedElementTest,
    ::testing::Values(
        DropCase { "<textButton font=\"f.xml\" name=\"go\" string=\"Go\"/>",
            "textButton \"go\" in layout.xml dropped: it names no overFont" },
        DropCase { "<textButton name=\"go\" string=\"Go\"/>", "textButton \"go\" in layout.xml dropped: it names no font" },
        DropCase { "<text string=\"t\" name=\"t\"/>", "text \"t\" in layout.xml dropped: it names no font" },
        DropCase { "<image name=\"i\"/>", "image \"i\" in layout.xml dropped: it names no picture file" },
        DropCase { "<imageButton upImg=\"noSize.png\" name=\"b\"/>", "imageButton \"b\" in layout.xml dropped: " },
        DropCase { "<checkBox uncheckedImg=\"off_8x8.png\" name=\"c\"/>",
            "checkBox \"c\" in layout.xml dropped: its uncheckedImg or checkedImg cannot be loaded" },
        DropCase { "<buton name=\"x\"/>", "buton \"x\" in layout.xml dropped: no such element in a layout" },
        DropCase { "<column name=\"c\"/>", "column \"c\" in layout.xml dropped: a column outside a table" },
        DropCase { "<keyAction action=\"go\"/>", "keyAction \"\" in layout.xml dropped: it names no key or no action" },
        DropCase { "<textSub name=\"none\" string=\"x\"/>",
            "textSub \"none\" in layout.xml dropped: no component of that name comes before it" },
        DropCase { "<particleSystem name=\"p\"/>", "particleSystem \"p\" in layout.xml dropped: it names no effect file" }));

// The counterpart of the dropped elements: a text, a group with an unnamed image and a key action
// are all built, and none of them may leave a line in the log.
TEST_F(ScreenLayoutLoaderTest, ElementsThatAreBuiltLogNothing)
{
    ASSERT_TRUE(load("<text string=\"t\" font=\"f.xml\" name=\"t\"/><group name=\"g\"><image file=\"a_4x4.png\"/></group>"
                     "<keyAction key=\"a\" action=\"go\"/>"));
    EXPECT_TRUE(app.takeLog().empty());
}

TEST_F(ScreenLayoutLoaderTest, ADuplicateKeyKeepsTheFirstBindingAndWarns)
{
    // Lower and upper case give the same code, 65, so the second element collides with the first.
    // The load still succeeds.
    ASSERT_TRUE(load("<keyAction key=\"a\" action=\"first\"/><keyAction key=\"A\" action=\"second\"/>"));
    EXPECT_TRUE(app.logContains("Warning: duplicate action for key code: 65"));
    screen->handleKey(65);
    EXPECT_EQ(actions.actions, std::vector<std::string> { "first" });
}

TEST_F(ScreenLayoutLoaderTest, ASecondFileKeepsComponentsButClearsKeys)
{
    ASSERT_TRUE(load("<image file=\"a_4x4.png\" name=\"one\"/><keyAction key=\"a\" action=\"first\"/>"));
    // This file binds no key itself, so the earlier binding must go because a new load starts, not
    // because another one replaces it. Its root element has another name, which the loader
    // accepts.
    ASSERT_TRUE(screen->loadLayout(write("second.xml", "<l><image file=\"a_4x4.png\" name=\"two\"/></l>")));
    EXPECT_NE(screen->getComponent("one"), nullptr);
    EXPECT_NE(screen->getComponent("two"), nullptr);
    screen->handleKey(65);
    EXPECT_TRUE(actions.actions.empty());
}

// The attributes are added to a text element; the other two fields are what the component must
// report after the load.
struct TextRuleCase {
    const char* attributes;
    engine::ColorMode colorMode;
    engine::Color color;
};

class TextTintTest : public ScreenLayoutLoaderTest, public ::testing::WithParamInterface<TextRuleCase> { };

TEST_P(TextTintTest, TintsOnlyWhenTheColourIsNotWhite)
{
    ASSERT_TRUE(
        load(std::string("<text string=\"t\" font=\"f.xml\" name=\"t\" ") + GetParam().attributes + "/>"));
    Component* text = screen->getComponent("t");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getColorMode(), GetParam().colorMode);
    EXPECT_EQ(text->getColor(), GetParam().color);
}

// Only red, green and blue decide whether there is a tint: "1, 1, 1, 0.5" counts as white, so its
// alpha is dropped too and the colour stays { 1, 1, 1, 1 }. Three numbers give an alpha of 1. Two
// numbers are not taken as a colour, and the text stays untinted.
INSTANTIATE_TEST_SUITE_P(Cases, TextTintTest,
    ::testing::Values(TextRuleCase { "", engine::ColorMode::None, { 1, 1, 1, 1 } },
        TextRuleCase { "color=\"1, 1, 1, 0.5\"", engine::ColorMode::None, { 1, 1, 1, 1 } },
        TextRuleCase { "color=\"1, 0.5, 1\"", engine::ColorMode::Multiply, { 1, 0.5f, 1, 1 } },
        TextRuleCase { "color=\"0.25, 1, 1, 0.5\"", engine::ColorMode::Multiply, { 0.25f, 1, 1, 0.5f } },
        TextRuleCase { "color=\"0.5, 0.5\"", engine::ColorMode::None, { 1, 1, 1, 1 } }),
    [](const ::testing::TestParamInfo<TextRuleCase>& info) { return test::caseName(info.param.attributes); });

TEST_F(ScreenLayoutLoaderTest, ATextButtonWithoutActiveFontPressesWithTheOverFont)
{
    ASSERT_TRUE(
        load("<textButton string=\"Go\" font=\"up.xml\" overFont=\"over_wide.xml\" name=\"b\"/>"
             "<textButton string=\"Go\" font=\"up.xml\" overFont=\"over_wide.xml\" activeFont=\"a.xml\" "
             "name=\"c\"/>"));
    std::vector<engine::Font*> pressedFonts;
    for (const char* name : { "b", "c" }) {
        auto* button = screen->find<engine::TextButton>(name);
        ASSERT_NE(button, nullptr);
        engine::MouseEvent event;
        // Enter and press without a release, so the label is looked at while the button is still
        // held down.
        button->mouseEnter(event);
        button->leftButtonDown(event);
        pressedFonts.push_back(button->getLabel()->getFont());
    }
    // Compares pointers, which relies on the app returning the same font object each time it is
    // asked for the same name.
    EXPECT_EQ(pressedFonts[0], app.getFont("over_wide.xml"));
    EXPECT_EQ(pressedFonts[1], app.getFont("a.xml"));
}

TEST_F(ScreenLayoutLoaderTest, ListBoxSelectionBackgroundWinsOverSelectionColor)
{
    ASSERT_TRUE(
        load("<listBox name=\"both\" selectionColor=\"0, 1, 0\" selectionBackgroundColor=\"0, 0, 1\"/>"
             "<listBox name=\"one\" selectionColor=\"0, 1, 0\"/><listBox name=\"none\"/>"));
    auto selection = [&](const char* name) {
        return screen->find<engine::ListBox>(name)->getSelectionColor();
    };
    // With both attributes present the background one wins, blue over green. Alone, selectionColor
    // is used, and with neither the colour is white.
    EXPECT_EQ(selection("both"), (engine::Color { 0, 0, 1, 1 }));
    EXPECT_EQ(selection("one"), (engine::Color { 0, 1, 0, 1 }));
    EXPECT_EQ(selection("none"), (engine::Color { 1, 1, 1, 1 }));
}

TEST_F(ScreenLayoutLoaderTest, StartOnChecksOnlyForExactlyTrue)
{
    ASSERT_TRUE(
        load("<checkBox uncheckedImg=\"off_8x8.png\" checkedImg=\"on_8x8.png\" name=\"a\" startOn=\"true\"/>"
             "<checkBox uncheckedImg=\"off_8x8.png\" checkedImg=\"on_8x8.png\" name=\"b\" startOn=\"yes\"/>"
             "<checkBox uncheckedImg=\"off_8x8.png\" checkedImg=\"on_8x8.png\" name=\"c\" startOn=\"TRUE\"/>"
             "<checkBox uncheckedImg=\"off_8x8.png\" checkedImg=\"on_8x8.png\" name=\"d\"/>"));
    std::string states;
    // Builds one digit per box in the order a to d, so "1000" means that only the exact lower-case
    // "true" checks a box.
    for (const char* name : { "a", "b", "c", "d" })
        states += screen->find<engine::Checkbox>(name)->isChecked() ? '1' : '0';
    EXPECT_EQ(states, "1000");
}

TEST_F(ScreenLayoutLoaderTest, ACheckBoxInARadioGroupSelectsThroughTheGroup)
{
    ASSERT_TRUE(
        load("<radioGroup name=\"g\">"
             "<checkBox uncheckedImg=\"off_8x8.png\" checkedImg=\"on_8x8.png\" name=\"a\"/>"
             "<checkBox uncheckedImg=\"off_8x8.png\" checkedImg=\"on_8x8.png\" name=\"b\" action=\"x\"/>"
             "</radioGroup>"));
    // No option asks to be on, yet the first one is checked after the load.
    EXPECT_TRUE(screen->find<engine::Checkbox>("a")->isChecked());
    // Selecting that first option may already have fired an action, so the log is emptied to leave
    // only what the click causes.
    actions.actions.clear();
    auto* b = screen->find<engine::Checkbox>("b");
    engine::MouseEvent event;
    b->mouseEnter(event);
    b->leftButtonDown(event);
    b->leftButtonUp(event);
    // The group reports the option's name. The box's own action "x" does not fire.
    EXPECT_EQ(actions.actions, std::vector<std::string> { "b" });
    EXPECT_TRUE(b->isChecked());
    EXPECT_FALSE(screen->find<engine::Checkbox>("a")->isChecked());
}

TEST_F(ScreenLayoutLoaderTest, HostileNumbersLoadWithoutHarm)
{
    // Negative sizes, the limits of a 32-bit integer and very large floats, each in an attribute
    // that takes a number. The test asks only that the load succeeds and every component is built,
    // not which values they end up with.
    ASSERT_TRUE(load("<editBox strLen=\"-5\"/><table rows=\"-3\"><column width=\"-9\"/></table>"
                     "<listBox width=\"-1e30\" height=\"1e30\" indent=\"-2147483648\"/>"
                     "<image file=\"a_4x4.png\" alphaType=\"alphaTest\" alphaThresh=\"1e9\"/>"
                     "<image file=\"b_4x4.png\" alphaType=\"alphaTest\" alphaThresh=\"-7\"/>"
                     "<particleSystem file=\"none.xml\" warmup=\"2147483647\"/>"));
    // The edit box, the table, the list box, two images and the particle system. The column
    // belongs to its table and is not a child of the screen.
    EXPECT_EQ(screen->getChildCount(), 6u);
}

} // namespace
