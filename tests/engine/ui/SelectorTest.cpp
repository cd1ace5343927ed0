/*
 * Checks which child a Selector draws, how it fades from one to another and how it treats indices
 * without a child. The fixture adds four boxes whose widths are 10, 20, 30 and 40, so a recorded
 * width tells which box was drawn. Tests call select, advance the fade with step and compare
 * alphas, indices and the list from drawn. Drawing is part of the behaviour under test, since it
 * also corrects an index that is out of range.
 */
#include "engine/ui/Selector.h"

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/core/Ref.h"
#include "support/RecordingRenderContext.h"
#include "support/UiTestApp.h"

using engine::RectF;
using engine::Ref;
using engine::Selector;
using test::Box;

namespace {

class SelectorTest : public ::testing::Test {
protected:
    SelectorTest()
    {
        for (int i = 0; i < 4; ++i) {
            boxes[i] = new Box(10.0f * static_cast<float>(i + 1), 5);
            selector->addChild(boxes[i]);
        }
    }

    void step(float seconds)
    {
        engine::FrameEvent event = test::frame(seconds);
        selector->update(event);
    }

    // The widths of the children drawn, in drawing order.
    std::vector<float> drawn()
    {
        test::RecordingRenderContext context;
        selector->draw(context);
        std::vector<float> widths;
        for (const test::DrawCall& call : context.calls)
            widths.push_back(call.to.x);
        return widths;
    }

    test::UiTestApp app;
    Ref<Selector> selector = new Selector;
    // Plain pointers into the selector's children; they must not be used once a test has removed
    // the children.
    Box* boxes[4] = {};
};

TEST_F(SelectorTest, AFadeInShowsTheNextChildOverTheCurrentOne)
{
    selector->select(0, 0.0f, false);
    // With true the old child stays opaque beneath the new one: after 0.25 s of 0.5 s the alphas
    // are 1 and 0.5.
    selector->select(2, 0.5f, true);
    step(0.25f);
    EXPECT_FLOAT_EQ(boxes[2]->getAlpha(), 0.5f);
    EXPECT_FLOAT_EQ(boxes[0]->getAlpha(), 1.0f);
    EXPECT_EQ(drawn(), (std::vector<float> { 10, 30 }));
    step(0.25f);
    EXPECT_EQ(selector->getSelectedIndex(), 2);
    EXPECT_FLOAT_EQ(boxes[2]->getAlpha(), 1.0f);
    EXPECT_EQ(drawn(), (std::vector<float> { 30 }));
}

TEST_F(SelectorTest, ASecondFadeMakesTheFirstTargetSelectedAtOnce)
{
    selector->select(0, 0.0f, false);
    // With false the old child fades out as the new one fades in, so halfway its alpha is 0.5.
    selector->select(1, 1.0f, false);
    step(0.5f);
    EXPECT_FLOAT_EQ(boxes[0]->getAlpha(), 0.5f);
    selector->select(3, 1.0f, false);
    EXPECT_EQ(selector->getSelectedIndex(), 1);
    EXPECT_EQ(selector->getNextIndex(), 3);
}

TEST_F(SelectorTest, AnOutOfRangeSelectionIsClampedWhenDrawn)
{
    selector->select(9, 0.0f, false);
    // This check must come before drawn, because drawing clamps index 9 to the last child, 3.
    EXPECT_EQ(selector->getSelected(), nullptr);
    EXPECT_EQ(drawn(), (std::vector<float> { 40 }));
    EXPECT_EQ(selector->getSelectedIndex(), 3);
}

TEST_F(SelectorTest, AFadeToAMissingChildIsAnImmediateSelection)
{
    selector->select(0, 0.0f, false);
    // There is no child 7 to fade in, so no fade starts, and the next draw clamps to the last box.
    selector->select(7, 0.5f, true);
    EXPECT_FALSE(selector->isFading());
    step(0.6f);
    EXPECT_EQ(drawn(), (std::vector<float> { 40 }));
}

TEST_F(SelectorTest, ChildrenRemovedMidFadeAreNeitherDrawnNorTouched)
{
    selector->select(1, 0.0f, false);
    selector->select(3, 1.0f, true);
    step(0.25f);
    selector->removeAllChildren();
    step(0.25f);
    EXPECT_TRUE(drawn().empty());
    step(1.0f);
    EXPECT_EQ(selector->getSelected(), nullptr);
    EXPECT_TRUE(drawn().empty());
}

TEST_F(SelectorTest, BoundsFollowTheSelectedChildOrAllWithoutOne)
{
    selector->setPositionXY(100, 0);
    selector->setScaleXY(-2, 1);
    selector->select(1, 0.0f, false);
    selector->recalcBounds();
    // The selected box is 20 wide and scaled by -2, but its bounds extend 40 to the right of x
    // 100. With no selection the widest box gives 40 * -2 = -80, so the bounds run left from 100
    // to 20.
    EXPECT_EQ(selector->getBounds(), RectF(100, 0, 140, 5));
    selector->select(-1, 0.0f, false);
    selector->recalcBounds();
    EXPECT_EQ(selector->getBounds(), RectF(20, 0, 100, 5));
}

TEST_F(SelectorTest, WithoutChildrenNothingIsDrawnOrSelected)
{
    Ref<Selector> empty = new Selector;
    empty->select(0, 0.0f, false);
    test::RecordingRenderContext context;
    // Even drawing must cope with index 0 when there is no child to clamp to; the index ends at
    // -1.
    empty->draw(context);
    EXPECT_TRUE(context.calls.empty());
    EXPECT_EQ(empty->getSelected(), nullptr);
    EXPECT_EQ(empty->getSelectedIndex(), -1);
}

} // namespace
