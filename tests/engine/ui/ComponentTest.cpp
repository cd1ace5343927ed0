/*
 * Checks what components share: flags that spread to their ancestors, hit testing, coordinate
 * conversion, bounds tracking, effects, render state, the name registry and debug output. Small
 * boxes are built alone or in short container chains, without a scene, so the tests call
 * recalcBounds, update, applyRenderState and draw themselves in the order needed. Drawing goes to
 * a recording context, and names and log lines are read back from the fake app.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/core/Ref.h"
#include "engine/graphics/WaveEffect.h"
#include "engine/ui/Container.h"
#include "support/FakeFont.h"
#include "support/RecordingRenderContext.h"
#include "support/UiTestApp.h"

using engine::Component;
using engine::Container;
using engine::Ref;
using engine::Vec2;
using test::Box;

namespace {

// Counts its updates, so an effect attached twice shows up as two runs in one frame.
struct CountingEffect : engine::ComponentEffect {
    void update(engine::FrameEvent&, Component&) override { ++runs; }
    int runs = 0;
};

class ComponentTest : public ::testing::Test {
protected:
    // Being a fixture member, the app outlives the components that a test body holds in its local
    // references.
    test::UiTestApp app;
};

TEST_F(ComponentTest, OwnFlagsReachEveryAncestorAndAreRecomputedWhenCleared)
{
    Ref<Container> root = new Container;
    auto* middle = new Container;
    // The third argument is the box's own flags; 0 leaves the tree without Input at the start.
    auto* leaf = new Box(10, 10, 0);
    root->addChild(middle);
    middle->addChild(leaf);
    EXPECT_EQ(root->getFlags() & Component::Input, 0u);

    // The flag is set after the tree is built, so it has to travel up from the leaf through the
    // middle container to the root.
    leaf->setOwnFlags(Component::Input);
    EXPECT_TRUE(middle->testFlags(Component::Input));
    EXPECT_TRUE(root->testFlags(Component::Input));

    // The middle container asks for Input itself: clearing the leaf's recomputes and keeps it there.
    middle->setOwnFlags(Component::Input);
    leaf->clearOwnFlags(Component::Input);
    EXPECT_FALSE(leaf->testFlags(Component::Input));
    EXPECT_TRUE(middle->testFlags(Component::Input));
    EXPECT_TRUE(root->testFlags(Component::Input));

    // This was the last holder of Input. The middle container and the root must work their flags
    // out again from what is left, and so lose it.
    middle->clearOwnFlags(Component::Input);
    EXPECT_FALSE(middle->testFlags(Component::Input));
    EXPECT_FALSE(root->testFlags(Component::Input));
}

TEST_F(ComponentTest, ContainsPointIncludesLeftAndTopEdgesOnly)
{
    Ref<Box> box = new Box(10, 20, Component::Input);
    box->setPositionXY(5, 5);
    // No frame update runs here, so the new position reaches the bounds only through this call.
    box->recalcBounds();
    // The box spans x 5 to 15 and y 5 to 25, with the far edges left out. Two boxes side by side
    // therefore never both claim a point on their shared edge.
    struct Case {
        Vec2 point;
        bool inside;
    } cases[] = {
        { { 5, 5 }, true },
        { { 14.99f, 24.99f }, true },
        { { 15, 10 }, false },
        { { 10, 25 }, false },
        { { 4.99f, 10 }, false },
    };
    for (const Case& c : cases) {
        // hitTest takes the point by reference, so each case passes a copy and then checks that it
        // came back unchanged.
        Vec2 point = c.point;
        EXPECT_EQ(box->hitTest(Component::Input, point) != nullptr, c.inside)
            << c.point.x << "," << c.point.y;
        EXPECT_EQ(point, c.point);
    }
}

TEST_F(ComponentTest, BlockedFlagsAreNotHit)
{
    Ref<Box> box = new Box(10, 10, Component::Input);
    box->recalcBounds();
    // The box still has Input as its own flag; blocking overrides it for both the hit test and
    // isInputEnabled().
    box->blockFlags(Component::Input);
    Vec2 point(5, 5);
    EXPECT_EQ(box->hitTest(Component::Input, point), nullptr);
    EXPECT_FALSE(box->isInputEnabled());
}

TEST_F(ComponentTest, ToLocalTakesOffEveryAncestorPositionButTheRoots)
{
    Ref<Container> root = new Container;
    root->setPositionXY(1000, 1000);
    auto* middle = new Container;
    middle->setPositionXY(10, 20);
    auto* leaf = new Box(1, 1);
    leaf->setPositionXY(3, 4);
    root->addChild(middle);
    middle->addChild(leaf);
    Vec2 point(100, 100);
    // The leaf's and the middle's positions are taken off, but not the root's 1000: 100 - 10 - 3 =
    // 87 and 100 - 20 - 4 = 76. toParentLocal leaves out the leaf's own position and gives (90,
    // 80).
    leaf->toLocal(point);
    EXPECT_EQ(point, Vec2(87, 76));
    Vec2 parentPoint(100, 100);
    leaf->toParentLocal(parentPoint);
    EXPECT_EQ(parentPoint, Vec2(90, 80));

    // A component without a parent is its own root, so its position is not taken off either.
    Ref<Box> orphan = new Box(1, 1);
    orphan->setPositionXY(5, 5);
    Vec2 unchanged(7, 7);
    orphan->toLocal(unchanged);
    orphan->toParentLocal(unchanged);
    EXPECT_EQ(unchanged, Vec2(7, 7));
}

TEST_F(ComponentTest, OnlyPlacementAndFontMarkTheBoundsDirty)
{
    Ref<Box> box = new Box(1, 1);
    Ref<engine::Font> font = test::makeFixedWidthFont(&app, 8, 10);
    using Change = void (*)(Box&, engine::Font*);
    // One box serves all the cases. Lambdas without captures convert to the plain function
    // pointer, so each change gets the box and the font as arguments.
    struct Case {
        const char* name;
        Change change;
        bool dirty;
    } cases[] = {
        { "position", [](Box& b, engine::Font*) { b.setPositionXY(1, 2); }, true },
        { "scale", [](Box& b, engine::Font*) { b.setScale(2); }, true },
        { "font", [](Box& b, engine::Font* f) { b.setFont(f); }, true },
        { "rotation", [](Box& b, engine::Font*) { b.setRotation(1); }, false },
        { "alpha", [](Box& b, engine::Font*) { b.setAlpha(0.5f); }, false },
        { "colour", [](Box& b, engine::Font*) { b.setColorRGB(1, 0, 0); }, false },
    };
    for (const Case& c : cases) {
        // Clears the mark left by the case before; otherwise the changes expected to leave the
        // bounds alone would find them already dirty.
        box->recalcBounds();
        ASSERT_FALSE(box->testFlags(Component::BoundsDirty));
        c.change(*box, font.get());
        EXPECT_EQ(box->testFlags(Component::BoundsDirty), c.dirty) << c.name;
    }
}

TEST_F(ComponentTest, AnEffectAttachedTwiceIsKeptOnceAndSetsUpdate)
{
    Ref<Box> box = new Box(1, 1, 0);
    Ref<CountingEffect> effect = new CountingEffect;
    box->addEffect(effect.get());
    // Takes the flag away so that the second attach has to set it again, even though the effect is
    // already in the list.
    box->clearOwnFlags(Component::Update);
    box->addEffect(effect.get());
    EXPECT_TRUE(box->testOwnFlags(Component::Update));
    engine::FrameEvent event = test::frame(0.1f);
    box->update(event);
    EXPECT_EQ(effect->runs, 1);
    box->removeEffect(effect.get());
    box->update(event);
    EXPECT_EQ(effect->runs, 1);
    // Only the test's own reference is left, so the box has let go of the effect, and attaching it
    // twice took no extra count.
    EXPECT_EQ(effect->refCount(), 1);
}

TEST_F(ComponentTest, RenderStateIsAppliedInItsEightSteps)
{
    Ref<Box> box = new Box(1, 1);
    Ref<engine::Font> font = test::makeFixedWidthFont(&app, 8, 10);
    Ref<engine::WaveEffect> wave = new engine::WaveEffect(1, 0, 2, 3);
    box->setPositionXY(10, 20);
    box->setScaleXY(2, 3);
    box->setRotation(0.5f);
    box->setAlpha(0.5f);
    box->setFont(font.get());
    box->setColor(engine::Color(0.1f, 0.2f, 0.3f, 0.4f));
    box->setColorMode(engine::ColorMode::Additive);
    box->setSmoothType(1);
    box->setRenderObject(wave.get());

    test::RecordingRenderContext context;
    // The context starts with values of its own, so the checks can tell what is combined with them
    // from what replaces them.
    context.setScale(2, 2);
    context.setAlpha(0.8f);
    context.setColorRGBA(0, 0, 0, 0.9f);
    box->applyRenderState(context);
    box->draw(context);
    const test::DrawCall& call = context.calls.at(0);
    // The position is scaled by the context's 2 but not by the box's own scale, so the translation
    // comes before the scaling: (10, 20) becomes (20, 40). The scales multiply to (4, 6), and the
    // alphas to 0.5 * 0.8 = 0.4.
    EXPECT_EQ(call.translation, Vec2(20, 40));
    EXPECT_EQ(call.scale, Vec2(4, 6));
    EXPECT_FLOAT_EQ(call.rotation, 0.5f);
    EXPECT_FLOAT_EQ(call.alpha, 0.4f);
    EXPECT_EQ(call.font, font.get());
    // Red, green and blue come from the box, but the colour's alpha stays the context's 0.9; the
    // box's 0.4 is not used.
    EXPECT_EQ(call.color, engine::Color(0.1f, 0.2f, 0.3f, 0.9f));
    EXPECT_EQ(call.colorMode, engine::ColorMode::Additive);
    EXPECT_TRUE(call.smoothing);
    EXPECT_EQ(call.effect, wave.get());
}

TEST_F(ComponentTest, ColourModeZeroLeavesTheStateColourAlone)
{
    Ref<Box> box = new Box(1, 1);
    // A colour alone has no effect: while the mode is None, the context keeps its black.
    box->setColorRGB(0.5f, 0.5f, 0.5f);
    test::RecordingRenderContext context;
    box->applyRenderState(context);
    box->draw(context);
    EXPECT_EQ(context.calls.at(0).color, engine::Color(0, 0, 0, 1));
    EXPECT_EQ(context.calls.at(0).colorMode, engine::ColorMode::None);
}

TEST_F(ComponentTest, RegistryFindsTheFirstOfEqualNamesAndForgetsRenamedComponents)
{
    Ref<Box> first = new Box(1, 1);
    Ref<Box> second = new Box(1, 1);
    first->setName("ok");
    second->setName("ok");
    EXPECT_EQ(app.findComponent("ok"), first.get());
    // Renaming removes only this component's entry, so the second box with the same name becomes
    // the one found.
    first->setName("other");
    EXPECT_EQ(app.findComponent("ok"), second.get());
    EXPECT_EQ(app.findComponent("other"), first.get());
    // Drops the last reference; the destroyed box must take its entry with it.
    second.reset();
    EXPECT_EQ(app.findComponent("ok"), nullptr);
}

TEST_F(ComponentTest, AComponentRenamedToTheEmptyNameLeavesNoEntryWhenDestroyed)
{
    {
        Ref<Box> box = new Box(1, 1);
        // Setting the empty name still makes an entry. Destruction has to remove it like any
        // other, or the registry would keep a pointer to a destroyed box.
        box->setName("");
        EXPECT_EQ(app.findComponent(""), box.get());
    }
    EXPECT_EQ(app.findComponent(""), nullptr);
}

TEST_F(ComponentTest, DebugDumpWritesTheNameAsTextAndUnknownWhenEmpty)
{
    Ref<Box> box = new Box(10, 5);
    box->recalcBounds();
    box->debugDump(1);
    // The name contains a format specifier and must reach the log as plain text, not be read as a
    // format.
    box->setName("50%s");
    box->setOwnFlags(Component::Delete);
    box->debugDump(0);
    const auto lines = app.takeLog();
    // The argument of debugDump sets the depth: 1 puts one tab in front, 0 none. Marking the box
    // for deletion adds the word DELETE and changes the flags from 1 to 11.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0],
        "\t<Box name=\"[unknown]\"  visible=\"true\" flags=\"1\" refCount=\"1\" "
        "bounds=\"(0.00,0.00),(10.00,5.00)\" />\n");
    EXPECT_EQ(lines[1],
        "<Box name=\"50%s\" DELETE visible=\"true\" flags=\"11\" refCount=\"1\" "
        "bounds=\"(0.00,0.00),(10.00,5.00)\" />\n");
}

TEST_F(ComponentTest, MouseSignalsRunBeforeTheHooks)
{
    // The hook and the listener write to the same log, so their order can be compared.
    struct Probe : Box {
        Probe()
            : Box(1, 1)
        {
        }
        void onLeftButtonDown() override { log.push_back("hook"); }
        std::vector<std::string> log;
    };
    struct Listener : engine::SignalReceiver {
        void onDown(engine::MouseEvent*) { probe->log.push_back("signal"); }
        Probe* probe = nullptr;
    };
    Ref<Probe> probe = new Probe;
    Listener listener;
    listener.probe = probe.get();
    // Connected before the press, the listener must run ahead of the component's own hook.
    probe->leftDownSignal.connect(&listener, &Listener::onDown);
    engine::MouseEvent event;
    probe->leftButtonDown(event);
    EXPECT_EQ(probe->log, (std::vector<std::string> { "signal", "hook" }));
}

} // namespace
