/*
 * Checks how a radio group keeps one of its options checked and reports choices through its
 * selection signal. The fixture wires a SelectionLog to the group, and addOption gives it named
 * checkboxes. Selections then come from setSelection, from onButtonClick or from simulated mouse
 * input through a scene, and the tests compare the checked states with the logged names. Names are
 * the keys throughout, so options that share one act together.
 */
#include "engine/ui/RadioGroup.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "engine/core/Exception.h"
#include "engine/core/Ref.h"
#include "engine/ui/Scene.h"
#include "support/UiTestApp.h"

using engine::Checkbox;
using engine::Point;
using engine::RadioGroup;
using engine::Ref;

namespace {

// Keeps the names in the order they were fired, repeats included, so a test can tell a second
// signal from none.
struct SelectionLog : engine::SignalReceiver {
    void onSelection(const std::string& name) { names.push_back(name); }
    std::vector<std::string> names;
};

class RadioGroupTest : public ::testing::Test {
protected:
    RadioGroupTest()
    {
        group->setOwnFlags(engine::Component::Visible);
        group->selectionSignal.connect(&log, &SelectionLog::onSelection);
    }

    // The box is added twice for different reasons: as a child, so that the group owns it and
    // mouse input reaches it, and as an option, so that its name can be selected. The returned
    // pointer is valid while the group holds the box.
    Checkbox* addOption(const std::string& name, float x)
    {
        auto* box = new Checkbox;
        box->setName(name);
        box->setImages(app.getImage("off_10x10.png"), nullptr, app.getImage("on_10x10.png"), nullptr);
        box->setPositionXY(x, 0);
        group->addChild(box);
        group->addOption(box);
        return box;
    }

    test::UiTestApp app;
    Ref<RadioGroup> group = new RadioGroup;
    // Declared after the group, so it is destroyed before it; the application, declared first,
    // goes last.
    SelectionLog log;
};

TEST_F(RadioGroupTest, SelectingChecksOneOptionAndFiresItsName)
{
    Checkbox* easy = addOption("easy", 0);
    Checkbox* hard = addOption("hard", 20);
    group->setSelection("hard");
    EXPECT_FALSE(easy->isChecked());
    EXPECT_TRUE(hard->isChecked());
    EXPECT_EQ(group->getSelection(), "hard");
    // Selecting the option that is already checked still fires, hence two entries in the log.
    group->setSelection("hard");
    EXPECT_EQ(log.names, (std::vector<std::string> { "hard", "hard" }));
}

// A listener is not told about the fallback to the first option, so code that relies on the signal
// has to read the selection itself.
TEST_F(RadioGroupTest, AnUnknownSelectionWarnsAndChecksTheFirstWithoutFiring)
{
    Checkbox* easy = addOption("easy", 0);
    addOption("hard", 20);
    group->setSelection("medium");
    EXPECT_TRUE(easy->isChecked());
    EXPECT_TRUE(log.names.empty());
    EXPECT_TRUE(app.logContains("WARNING: unable to find selection 'medium' for radio box\n"));
}

TEST_F(RadioGroupTest, TwoOptionsOfOneNameAreBothCheckedAndFireTwice)
{
    Checkbox* a = addOption("same", 0);
    Checkbox* b = addOption("same", 20);
    group->setSelection("same");
    EXPECT_TRUE(a->isChecked());
    EXPECT_TRUE(b->isChecked());
    EXPECT_EQ(log.names.size(), 2u);
}

TEST_F(RadioGroupTest, ClickingAnOptionSelectsItAndUnchecksTheOthers)
{
    Checkbox* easy = addOption("easy", 0);
    Checkbox* hard = addOption("hard", 20);
    group->setSelection("easy");
    // setSelection has fired "easy"; clearing leaves just what the click causes.
    log.names.clear();

    Ref<engine::Scene> scene = new engine::Scene;
    scene->activate();
    scene->addChild(group.get());
    app.updateSignal.fire(test::frame(0.0f));
    // The second box is 10 wide and starts at x = 20, so the point (25, 5) lies inside it and
    // outside the first.
    app.mouseMoveSignal.fire(Point(25, 5));
    app.leftButtonDownSignal.fire(Point(25, 5));
    app.leftButtonUpSignal.fire(Point(25, 5));
    EXPECT_FALSE(easy->isChecked());
    EXPECT_TRUE(hard->isChecked());
    EXPECT_EQ(log.names, (std::vector<std::string> { "hard" }));

    // Clicking the checked option again keeps it checked: the group checks it back.
    app.leftButtonDownSignal.fire(Point(25, 5));
    app.leftButtonUpSignal.fire(Point(25, 5));
    EXPECT_TRUE(hard->isChecked());
    scene->removeAllChildren();
}

TEST_F(RadioGroupTest, GetSelectionWithNothingCheckedThrows)
{
    addOption("easy", 0);
    try {
        group->getSelection();
        FAIL() << "no exception";
    } catch (const engine::Exception& e) {
        EXPECT_EQ(e.message(), "RadioGroup: attempt to getSelection when no selection is made\n");
    }
    // An unknown name given to onButtonClick checks nothing and raises no error. Unlike
    // setSelection, it does not fall back to the first option: the second call below unchecks
    // "easy", and getSelection throws again.
    group->onButtonClick("nothing");
    group->setSelection("easy");
    group->onButtonClick("nothing");
    EXPECT_THROW(group->getSelection(), engine::Exception);
}

// With no first option to fall back on, even the warning about an unknown name is left out.
TEST_F(RadioGroupTest, WithoutOptionsSelectionDoesNothing)
{
    group->setSelection("any");
    EXPECT_TRUE(log.names.empty());
    EXPECT_TRUE(app.logLines.empty());
}

} // namespace
