/*
 * Feeds pointer, update and render signals to an active scene and checks which component receives
 * what, in which order and with which coordinates. MouseProbe boxes write each event as a line of
 * text to the shared g_events, and take() empties that list so a test can compare one stretch of
 * input at a time. Tests add their probes, call tick() once and only then fire pointer signals.
 * The expected lists pin the order of enter, leave and button events, and how a capture changes
 * it.
 */
#include "engine/ui/Scene.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "engine/core/Ref.h"
#include "support/RecordingRenderContext.h"
#include "support/UiTestApp.h"

using engine::Component;
using engine::MouseEvent;
using engine::Point;
using engine::Ref;
using engine::Vec2;

namespace {

// Shared by the probes of a test, so the order of events between components is kept. The fixture
// clears it, since it outlives a single test.
std::vector<std::string> g_events;

// A box that logs every mouse event it gets, with the event point; it takes the capture on a left press
// when asked to, like a button.
class MouseProbe : public test::Box {
public:
    MouseProbe(const std::string& name, bool captures = false)
        : Box(20, 20, Visible | Input | Update)
        , m_label(name)
        , m_captures(captures)
    {
    }

    void leftButtonDown(MouseEvent& event) override
    {
        log("down", event);
        if (m_captures)
            event.scene->setCapture(this);
    }
    void leftButtonUp(MouseEvent& event) override
    {
        log("up", event);
        if (m_captures)
            event.scene->releaseCapture();
    }
    void rightButtonDown(MouseEvent& event) override { log("rdown", event); }
    void rightButtonUp(MouseEvent& event) override { log("rup", event); }
    void mouseMove(MouseEvent& event) override { log("move", event); }
    void mouseEnter(MouseEvent& event) override { log("enter", event); }
    void mouseLeave(MouseEvent& event) override { log("leave", event); }

private:
    void log(const char* what, const MouseEvent& event)
    {
        // The scene has to name the receiving component as the target, also while the mouse is
        // captured. In the text, b1 means the left button is held, b2 the right one and b0 none.
        EXPECT_EQ(event.target, this);
        g_events.push_back(m_label + " " + what + " " + std::to_string(static_cast<int>(event.point.x)) + ","
            + std::to_string(static_cast<int>(event.point.y)) + " b" + std::to_string(event.buttons));
    }

    std::string m_label;
    bool m_captures;
};

class SceneTest : public ::testing::Test {
protected:
    SceneTest()
    {
        g_events.clear();
        // Connects the scene to the application's signals; without it the fired events would not
        // reach the tree.
        scene->activate();
    }

    void tick() { app.updateSignal.fire(test::frame(1.0f / 30)); }
    // Hands over the events so far and leaves the list empty, so the next call returns only newer
    // ones.
    std::vector<std::string> take()
    {
        std::vector<std::string> events;
        events.swap(g_events);
        return events;
    }

    test::UiTestApp app;
    Ref<engine::Scene> scene = new engine::Scene;
};

TEST_F(SceneTest, PressDragOffAndReleaseKeepsTheCapture)
{
    auto* button = new MouseProbe("b", true);
    button->setPositionXY(100, 100);
    scene->addChild(button);
    tick();

    app.mouseMoveSignal.fire(Point(105, 105));
    app.leftButtonDownSignal.fire(Point(105, 105));
    app.mouseMoveSignal.fire(Point(300, 300));
    app.leftButtonUpSignal.fire(Point(300, 300));
    // Before the capture, events carry scene coordinates. Once the button holds it, move and up
    // are given relative to the button, 300 - 100 = 200, while leave keeps the scene point. The
    // release already reports b0.
    EXPECT_EQ(take(),
        (std::vector<std::string> { "b enter 105,105 b0", "b move 105,105 b0", "b down 105,105 b1",
            "b leave 300,300 b1", "b move 200,200 b1", "b up 200,200 b0" }));
    EXPECT_EQ(scene->getCapture(), nullptr);
}

TEST_F(SceneTest, WhileCapturedOtherComponentsGetNoEnter)
{
    auto* button = new MouseProbe("b", true);
    auto* other = new MouseProbe("o");
    other->setPositionXY(50, 0);
    scene->addChild(button);
    scene->addChild(other);
    tick();

    // No move comes first, so the press itself has to send the enter before the down. While the
    // capture lasts, moving over the other box sends the first one a leave and a move, and the
    // other hears nothing until after the release.
    app.leftButtonDownSignal.fire(Point(5, 5));
    app.mouseMoveSignal.fire(Point(55, 5));
    app.mouseMoveSignal.fire(Point(5, 5));
    app.leftButtonUpSignal.fire(Point(5, 5));
    app.mouseMoveSignal.fire(Point(55, 5));
    EXPECT_EQ(take(),
        (std::vector<std::string> { "b enter 5,5 b1", "b down 5,5 b1", "b leave 55,5 b1", "b move 55,5 b1",
            "b enter 5,5 b1", "b move 5,5 b1", "b up 5,5 b0", "b leave 55,5 b0", "o enter 55,5 b0",
            "o move 55,5 b0" }));
}

TEST_F(SceneTest, AClickOnEmptySpaceOnlySendsTheLeave)
{
    auto* probe = new MouseProbe("p");
    scene->addChild(probe);
    tick();
    app.mouseMoveSignal.fire(Point(1, 1));
    // Discards the enter and move, so that just the effect of the click is compared.
    take();
    app.leftButtonDownSignal.fire(Point(400, 400));
    app.leftButtonUpSignal.fire(Point(400, 400));
    EXPECT_EQ(take(), (std::vector<std::string> { "p leave 400,400 b1" }));
}

TEST_F(SceneTest, AHoverRemovedFromTheTreeIsDroppedWithoutALeave)
{
    auto* probe = new MouseProbe("p");
    scene->addChild(probe);
    tick();
    app.mouseMoveSignal.fire(Point(1, 1));
    ASSERT_EQ(scene->getHover(), probe);
    scene->removeChild(probe);
    // The tree has let go, so the one reference left is the scene's hover. The next move drops it,
    // and the pointer must not be used after that.
    EXPECT_EQ(probe->refCount(), 1);
    take();
    app.mouseMoveSignal.fire(Point(2, 2));
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(scene->getHover(), nullptr);
}

TEST_F(SceneTest, TheRightButtonGoesUnderThePointerAndTakesNoCapture)
{
    auto* a = new MouseProbe("a");
    auto* b = new MouseProbe("b");
    b->setPositionXY(50, 0);
    scene->addChild(a);
    scene->addChild(b);
    tick();
    // The press captures nothing, so the release at (55, 5) goes to the box under the pointer. It
    // first moves the hover, sending a leave and an enter, and only then delivers the button
    // event.
    app.rightButtonDownSignal.fire(Point(5, 5));
    app.rightButtonUpSignal.fire(Point(55, 5));
    EXPECT_EQ(take(),
        (std::vector<std::string> {
            "a enter 5,5 b2", "a rdown 5,5 b2", "a leave 55,5 b0", "b enter 55,5 b0", "b rup 55,5 b0" }));
}

// Later children lie on top, and an event stops at the topmost one: the box underneath gets not
// even an enter.
TEST_F(SceneTest, OverlappingComponentsGiveTheEventToTheLaterOne)
{
    auto* under = new MouseProbe("under");
    auto* over = new MouseProbe("over");
    scene->addChild(under);
    scene->addChild(over);
    tick();
    app.leftButtonDownSignal.fire(Point(3, 3));
    EXPECT_EQ(take(), (std::vector<std::string> { "over enter 3,3 b1", "over down 3,3 b1" }));
}

TEST_F(SceneTest, UpdateAndRenderSignalsDriveTheTreeUntilDeactivated)
{
    auto* probe = new MouseProbe("p");
    scene->addChild(probe);
    tick();
    EXPECT_EQ(probe->updates, 1);
    test::RecordingRenderContext context;
    app.renderSignal.fire(context);
    EXPECT_EQ(context.calls.size(), 1u);

    scene->deactivate();
    tick();
    app.renderSignal.fire(context);
    app.leftButtonDownSignal.fire(Point(3, 3));
    EXPECT_EQ(probe->updates, 1);
    EXPECT_EQ(context.calls.size(), 1u);
    EXPECT_TRUE(take().empty());
    // No sender may be left connected: the scene has to let go of each application signal, not
    // merely ignore it.
    EXPECT_EQ(scene->senderCount(), 0u);
}

} // namespace
