/*
 * Tests ScreenLayout apart from the real loader by installing TinyLayoutReader, a small XML
 * handler that knows just enough elements to build boxes, bind keys and fail on demand. Keys are
 * sent through the app's key signal, which reaches the screen only after activate(), and the
 * actions that result are collected in a listener. Other tests cover hit testing, the name
 * registry, typed lookup and failed loads. The reader factory is shared by all screens, so the
 * fixture sets it before each test and puts the real loader back afterwards.
 */
#include "engine/ui/ScreenLayout.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "engine/core/Exception.h"
#include "engine/core/Ref.h"
#include "engine/io/AttributeSet.h"
#include "engine/io/XmlContentHandler.h"
#include "engine/ui/Container.h"
#include "engine/ui/RadioGroup.h"
#include "engine/ui/ScreenLayoutLoader.h"
#include "engine/ui/Scene.h"
#include "support/UiTestApp.h"

using engine::Component;
using engine::Point;
using engine::Ref;
using engine::ScreenLayout;

namespace {

struct ActionLog : engine::ActionListener {
    void onAction(const std::string& action) override { actions.push_back(action); }
    std::vector<std::string> actions;
};

// Adds one box per "box" element and throws on a "bad" element, as a layout reader would fail.
class TinyLayoutReader : public engine::XmlDefaultHandler {
public:
    explicit TinyLayoutReader(ScreenLayout& target)
        : m_target(target)
    {
    }

    // Acts on each element as it is read, so whatever stands before a failing element is already
    // on the screen. Unknown elements, such as the root, are passed over.
    void startElement(const std::string& name, const engine::AttributeSet& attributes) override
    {
        // The exception ends the parse. loadLayout turns it into a false result and a log line
        // that carries this message.
        if (name == "bad")
            throw engine::Exception("TinyLayoutReader: bad element");
        if (name == "box") {
            auto* box = new test::Box(10, 10);
            const std::string boxName = attributes.getString("name", "");
            m_target.addChild(box);
            m_target.registerComponent(box, boxName);
        }
        // A missing code gives 0 and a missing action an empty string; neither is rejected here.
        if (name == "key")
            m_target.addKeyAction(attributes.getInt("code", 0), attributes.getString("action", ""));
    }

private:
    ScreenLayout& m_target;
};

class ScreenLayoutTest : public ::testing::Test {
protected:
    ScreenLayoutTest()
    {
        screen->setActionListener(&log);
        ScreenLayout::setLayoutReaderFactory(
            [](ScreenLayout& target) { return std::make_unique<TinyLayoutReader>(target); });
    }
    // The factory outlives the fixture, so without this later tests in the same program would go
    // on reading layouts with the tiny reader.
    ~ScreenLayoutTest() override { engine::ScreenLayoutLoader::install(); }

    // Returns the full path, which the tests pass to loadLayout and then expect back as the
    // screen's name and in its log lines.
    std::string writeLayout(const std::string& name, const std::string& xml)
    {
        const std::string path = ::testing::TempDir() + name;
        FILE* file = std::fopen(path.c_str(), "wb");
        std::fwrite(xml.data(), 1, xml.size(), file);
        std::fclose(file);
        return path;
    }

    test::UiTestApp app;
    Ref<ScreenLayout> screen = new ScreenLayout;
    ActionLog log;
};

TEST_F(ScreenLayoutTest, EnterAndEscapeFireTheDefaultAndCancelActionsBeforeTheKeyMap)
{
    screen->activate();
    EXPECT_TRUE(screen->addKeyAction(13, "enterKey"));
    EXPECT_TRUE(screen->addKeyAction(27, "escapeKey"));
    EXPECT_TRUE(screen->addKeyAction(81, "quit"));
    // The second binding for a code is refused and the first stays, as the row for key 81 shows by
    // firing "quit".
    EXPECT_FALSE(screen->addKeyAction(81, "other"));
    struct Case {
        const char* defaultAction;
        const char* cancelAction;
        int32_t key;
        const char* fired;
    } cases[] = {
        { "ok", "back", 13, "ok" },
        { "", "back", 13, "enterKey" },
        { "ok", "back", 27, "back" },
        { "ok", "", 27, "escapeKey" },
        { "ok", "back", 81, "quit" },
        { "ok", "back", 65, nullptr },
    };
    for (const Case& c : cases) {
        screen->setDefaultAction(c.defaultAction);
        screen->setCancelAction(c.cancelAction);
        // The recorder is shared by all rows, so it is emptied before each key.
        log.actions.clear();
        app.keyDownSignal.fire(c.key);
        EXPECT_EQ(log.actions, c.fired ? std::vector<std::string> { c.fired } : std::vector<std::string> {})
            << c.key;
    }
}

TEST_F(ScreenLayoutTest, WithoutAListenerOrWhileInactiveKeysDoNothing)
{
    screen->setDefaultAction("ok");
    app.keyDownSignal.fire(13);
    EXPECT_TRUE(log.actions.empty());
    screen->activate();
    // A second activation must not connect the screen to the key signal twice, or the next key
    // would log two actions instead of one.
    screen->activate();
    app.keyDownSignal.fire(13);
    EXPECT_EQ(log.actions.size(), 1u);
    // With no listener set, both a key and a direct fireAction must be dropped without a crash, so
    // the count stays at one.
    screen->setActionListener(nullptr);
    app.keyDownSignal.fire(13);
    screen->fireAction("code");
    EXPECT_EQ(log.actions.size(), 1u);
}

TEST_F(ScreenLayoutTest, ADeactivatedScreenIsDrawnButItsChildrenAreNotHit)
{
    // Leaves the screen itself without the Input flag, so a hit can come only from the box inside
    // it.
    screen->setOwnFlags(Component::Visible);
    auto* box = new test::Box(10, 10, Component::Visible | Component::Input);
    screen->addChild(box);
    screen->recalcBounds();
    screen->deactivate();
    engine::Vec2 point(5, 5);
    EXPECT_EQ(screen->hitTest(Component::Input, point), nullptr);
    EXPECT_TRUE(screen->isVisible());
    screen->activate();
    // A fresh vector, so that the second probe does not depend on anything hitTest did to the
    // first.
    engine::Vec2 again(5, 5);
    EXPECT_EQ(screen->hitTest(Component::Input, again), box);
}

TEST_F(ScreenLayoutTest, RegisteringANameTwiceReplacesTheEntryAndKeepsTheChild)
{
    auto* first = new test::Box(1, 1);
    auto* second = new test::Box(1, 1);
    screen->addChild(first);
    screen->addChild(second);
    screen->registerComponent(first, "title");
    screen->registerComponent(second, "title");
    EXPECT_EQ(screen->getComponent("title"), second);
    EXPECT_EQ(screen->getComponent("missing"), nullptr);
    // Only the registry entry changes hands. The first component stays a child although its name
    // now leads to the second.
    EXPECT_EQ(screen->getChildCount(), 2u);
}

// A registered component of the wanted class, or of a class derived from it, is found; a missing name or
// another class gives null without a word. Require answers the same and logs each miss in one line that
// names the component, the wanted class and the layout.
TEST_F(ScreenLayoutTest, TypedLookupGivesTheWantedClassOrNullAndRequireLogsEachMiss)
{
    auto* box = new test::Box(1, 1);
    auto* group = new engine::Container;
    screen->addChild(box);
    screen->addChild(group);
    screen->registerComponent(box, "box");
    screen->registerComponent(group, "group");
    screen->setName("res/screenLayouts/menu.xml");
    // Each row gives the result expected for each wanted class; null stands for a miss, whether
    // the name is unknown or the class is wrong.
    const struct {
        const char* name;
        test::Box* asBox;
        engine::Container* asContainer;
    } cases[] = {
        { "box", box, nullptr },
        { "group", nullptr, group },
        { "missing", nullptr, nullptr },
    };
    const auto missLine = [](const std::string& name, const std::string& type) {
        return "res/screenLayouts/menu.xml: the layout has no component \"" + name + "\" of type " + type
            + "\n";
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the log, so that the silence of find and the lines of require are judged for
        // this row alone.
        app.takeLog();
        EXPECT_EQ(screen->find<test::Box>(c.name), c.asBox);
        EXPECT_EQ(screen->find<engine::Container>(c.name), c.asContainer);
        // Every registered component is a Component, so here the typed lookup must agree with the
        // untyped one.
        EXPECT_EQ(screen->find<Component>(c.name), screen->getComponent(c.name));
        EXPECT_TRUE(app.takeLog().empty()) << "find is silent";

        EXPECT_EQ(screen->require<test::Box>(c.name), c.asBox);
        EXPECT_EQ(screen->require<engine::Container>(c.name), c.asContainer);
        // Built in the order of the two require calls above. "box" and "group" each miss once,
        // while "missing" misses twice and must log two lines, the one for the box class first.
        std::vector<std::string> expected;
        if (!c.asBox)
            expected.push_back(missLine(c.name, "test::Box"));
        if (!c.asContainer)
            expected.push_back(missLine(c.name, "engine::Container"));
        EXPECT_EQ(app.takeLog(), expected);
    }
}

TEST_F(ScreenLayoutTest, BoundSelectionsAndButtonClicksBecomeActions)
{
    Ref<engine::RadioGroup> group = new engine::RadioGroup;
    Ref<engine::Checkbox> option = new engine::Checkbox;
    option->setName("hard");
    group->addOption(option.get());
    // Bound before the selection changes, so the option's name arrives as an action. Button clicks
    // pass their name on in the same way.
    screen->bindSelection(group.get());
    group->setSelection("hard");
    screen->onButtonClick("newGame");
    EXPECT_EQ(log.actions, (std::vector<std::string> { "hard", "newGame" }));
}

TEST_F(ScreenLayoutTest, ASecondLayoutAddsComponentsAndReplacesOnlyTheKeyActions)
{
    const std::string first
        = writeLayout("first.xml", "<screen><box name=\"a\"/><key code=\"81\" action=\"q\"/></screen>");
    const std::string second = writeLayout("second.xml", "<screen><box name=\"b\"/></screen>");
    // The layouts are real files in the temp folder, so the app has to read from disk.
    app.setUseDiskFiles(true);
    screen->setDefaultAction("ok");
    ASSERT_TRUE(screen->loadLayout(first));
    EXPECT_EQ(screen->getName(), first);
    EXPECT_EQ(app.findComponent(first), screen.get());
    ASSERT_TRUE(screen->loadLayout(second));
    EXPECT_NE(screen->getComponent("a"), nullptr);
    EXPECT_NE(screen->getComponent("b"), nullptr);
    EXPECT_EQ(screen->getDefaultAction(), "ok");
    screen->setDefaultAction("");
    screen->activate();
    // The first file bound 81 and the second binds nothing, so silence here shows that the load
    // cleared the old keys. The successful addKeyAction below confirms that the code is free
    // again, since a taken one returns false.
    app.keyDownSignal.fire(81);
    EXPECT_TRUE(log.actions.empty());
    EXPECT_TRUE(screen->addKeyAction(81, "again"));
}

TEST_F(ScreenLayoutTest, AFailedLoadReturnsFalseLogsTheReasonAndKeepsWhatWasBuilt)
{
    // The bad element stands between two boxes, so the test can tell what was built before the
    // failure from what was never reached.
    const std::string path
        = writeLayout("bad.xml", "<screen><box name=\"a\"/><bad/><box name=\"b\"/></screen>");
    app.setUseDiskFiles(true);
    EXPECT_FALSE(screen->loadLayout(path));
    EXPECT_NE(screen->getComponent("a"), nullptr);
    EXPECT_EQ(screen->getComponent("b"), nullptr);
    EXPECT_TRUE(app.logContains(
        "ScreenLayout::loadLayout: unable to load " + path + ": TinyLayoutReader: bad element"));

    // The box is never closed, so the XML itself is at fault here. The check stops at the path and
    // leaves the wording of the parser's reason open.
    const std::string broken = writeLayout("broken.xml", "<screen><box name=\"c\"></screen>");
    EXPECT_FALSE(screen->loadLayout(broken));
    EXPECT_TRUE(app.logContains("ScreenLayout::loadLayout: unable to load " + broken));

    // A file that is not there fails in either mode, though the archive's lookup throws nothing.
    for (const bool disk : { true, false }) {
        app.setUseDiskFiles(disk);
        EXPECT_FALSE(screen->loadLayout("res/screenLayouts/missing.xml")) << disk;
    }
    EXPECT_TRUE(app.logContains("ScreenLayout::loadLayout: no layout file res/screenLayouts/missing.xml"));
}

TEST_F(ScreenLayoutTest, WithoutALayoutReaderLoadingFailsWithALogLine)
{
    // Removes the factory for this test only; the fixture's destructor installs the real loader
    // again. The expected line names the missing reader and not a missing file.
    ScreenLayout::setLayoutReaderFactory(nullptr);
    EXPECT_FALSE(screen->loadLayout("res/screenLayouts/menu.xml"));
    EXPECT_TRUE(app.logContains("ScreenLayout::loadLayout: no layout reader for res/screenLayouts/menu.xml"));
}

} // namespace
