/*
 * Checks how a fader moves a level between 0 and 1 over time and applies it to a target as alpha
 * and visibility, and how a container fades itself. Time passes only through the step helpers, so
 * each expected value follows from the seconds given. A fader is stepped directly, while a fading
 * container is updated through its parent, which is also what removes it after a full fade out.
 */
#include "engine/ui/Fader.h"

#include <cmath>
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/core/Ref.h"
#include "engine/ui/Container.h"
#include "engine/ui/FadeContainer.h"
#include "support/UiTestApp.h"

using engine::AlphaFader;
using engine::Component;
using engine::FadeContainer;
using engine::Fader;
using engine::Ref;
using test::Box;

namespace {

class FaderTest : public ::testing::Test {
protected:
    void step(Fader& fader, float seconds)
    {
        engine::FrameEvent event = test::frame(seconds);
        fader.update(event, *target);
    }

    test::UiTestApp app;
    Ref<Box> target = new Box(1, 1);
};

TEST_F(FaderTest, AnInFadeReachesOneAfterItsDurationAndIsDoneThen)
{
    Ref<AlphaFader> fader = new AlphaFader(0.5f);
    fader->setTarget(target.get());
    fader->start(Fader::In);
    step(*fader, 0.25f);
    EXPECT_FLOAT_EQ(target->getAlpha(), 0.5f);
    EXPECT_FALSE(fader->isDone());
    step(*fader, 0.25f);
    EXPECT_FLOAT_EQ(fader->getLevel(), 1.0f);
    EXPECT_TRUE(fader->isDone());
    EXPECT_TRUE(target->isVisible());
}

TEST_F(FaderTest, ReversingContinuesFromThePresentLevel)
{
    Ref<AlphaFader> fader = new AlphaFader(1.0f);
    fader->setTarget(target.get());
    fader->start(Fader::In);
    step(*fader, 0.3f);
    fader->start(Fader::Out);
    // A step of zero seconds applies the new direction without moving. The level stays at 0.3 and
    // does not jump to 1, where a fade out from full would begin.
    step(*fader, 0.0f);
    EXPECT_NEAR(fader->getLevel(), 0.3f, 1e-6);
    // The way back takes the 0.3 seconds already covered, not the full duration.
    step(*fader, 0.3f);
    EXPECT_FLOAT_EQ(fader->getLevel(), 0.0f);
    EXPECT_TRUE(fader->isDone());
    // At level 0 the target is hidden.
    EXPECT_FALSE(target->isVisible());
}

TEST_F(FaderTest, SetLevelAppliesAtOnceAndARunningFadeGoesOnFromThere)
{
    Ref<AlphaFader> fader = new AlphaFader(1.0f);
    fader->setTarget(target.get());
    fader->start(Fader::In);
    step(*fader, 0.5f);
    fader->setLevel(0.0f);
    EXPECT_FLOAT_EQ(target->getAlpha(), 0.0f);
    // The inward fade has not reached its end at 1, so it goes on from 0 with the next step.
    EXPECT_FALSE(fader->isDone());
    step(*fader, 0.5f);
    EXPECT_FLOAT_EQ(fader->getLevel(), 0.5f);
    // Levels are held to the range 0 to 1, so 7 becomes 1, which is also the end of this fade.
    fader->setLevel(7.0f);
    EXPECT_FLOAT_EQ(fader->getLevel(), 1.0f);
    EXPECT_TRUE(fader->isDone());
}

TEST_F(FaderTest, AZeroDurationJumpsToTheEndOfItsDirection)
{
    for (int32_t direction : { Fader::In, Fader::Out }) {
        Ref<AlphaFader> fader = new AlphaFader(0.0f);
        fader->setTarget(target.get());
        // Starting halfway makes the fade move in either direction.
        fader->setLevel(0.5f);
        fader->start(direction);
        step(*fader, 0.1f);
        EXPECT_FALSE(std::isnan(fader->getLevel()));
        EXPECT_FLOAT_EQ(fader->getLevel(), direction == Fader::In ? 1.0f : 0.0f);
        EXPECT_TRUE(fader->isDone());
    }
}

TEST_F(FaderTest, AFaderWithoutTargetChangesNothing)
{
    Ref<AlphaFader> fader = new AlphaFader(1.0f);
    fader->start(Fader::In);
    // The step hands the box to update, yet its alpha stays at 1 because setTarget was not called.
    step(*fader, 0.5f);
    fader->setLevel(0.0f);
    EXPECT_FLOAT_EQ(target->getAlpha(), 1.0f);
}

class FadeContainerTest : public ::testing::Test {
protected:
    void step(float seconds)
    {
        engine::FrameEvent event = test::frame(seconds);
        parent->update(event);
    }

    test::UiTestApp app;
    Ref<engine::Container> parent = new engine::Container;
    // The parent takes its reference in SetUp. A test that expects the removal needs one of its
    // own to look at the container afterwards.
    FadeContainer* fade = new FadeContainer;

    void SetUp() override
    {
        fade->setOwnFlags(Component::Visible);
        parent->addChild(fade);
    }
};

void countDone(void* data)
{
    ++*static_cast<int*>(data);
}

TEST_F(FadeContainerTest, AFadeInRunsTheAlphaUpToItsAmountAndCallsBack)
{
    int done = 0;
    fade->setFadeDoneCallback(&countDone, &done);
    fade->fadeTo(true, 1.0f, 0.8f, false);
    step(0.5f);
    // Half the time gives half the amount: 0.5 * 0.8 = 0.4.
    EXPECT_FLOAT_EQ(fade->getAlpha(), 0.4f);
    step(0.5f);
    EXPECT_FLOAT_EQ(fade->getAlpha(), 0.8f);
    EXPECT_EQ(done, 1);
    // Without the Update flag later passes leave the container alone, so the callback is not run
    // again.
    EXPECT_FALSE(fade->testOwnFlags(Component::Update));
    step(0.5f);
    EXPECT_EQ(done, 1);
}

TEST_F(FadeContainerTest, AHalfFadeOutStaysVisibleAndAFullOneIsRemoved)
{
    // Removal is asked for, but half a fade out ends at 1 - 0.5 = 0.5, and a container that can
    // still be seen stays.
    fade->fadeTo(false, 1.0f, 0.5f, true);
    step(1.0f);
    EXPECT_FLOAT_EQ(fade->getAlpha(), 0.5f);
    EXPECT_TRUE(fade->isVisible());
    step(0.1f);
    EXPECT_EQ(parent->getChildCount(), 1u);

    Ref<FadeContainer> keep = fade;
    // A zero duration restores full alpha at once, so the next fade out starts from 1.
    fade->fadeTo(true, 0.0f, 1.0f, false);
    fade->fadeTo(false, 1.0f, 1.0f, true);
    step(1.0f);
    EXPECT_FLOAT_EQ(fade->getAlpha(), 0.0f);
    EXPECT_FALSE(fade->isVisible());
    step(0.1f);
    EXPECT_EQ(parent->getChildCount(), 0u);
    EXPECT_EQ(keep->getParent(), nullptr);
}

TEST_F(FadeContainerTest, AFadeInTheSameDirectionWhileOneRunsIsIgnored)
{
    // A visible container already at the wanted alpha has nothing to fade in.
    fade->fadeTo(true, 1.0f, 1.0f, false);
    EXPECT_FALSE(fade->isFading());
    // With the alpha at 0 there is something to fade in, so the next call does start.
    fade->setAlpha(0.0f);
    fade->fadeTo(true, 1.0f, 1.0f, false);
    step(0.5f);
    // If this call were obeyed, the alpha would end at 0.2. The first fade carries on instead and
    // reaches 0.5 + 0.25 = 0.75.
    fade->fadeTo(true, 0.1f, 0.2f, false);
    step(0.25f);
    EXPECT_FLOAT_EQ(fade->getAlpha(), 0.75f);
}

TEST_F(FadeContainerTest, AZeroDurationAppliesAtOnceWithoutCallbackOrRemoval)
{
    int done = 0;
    fade->setFadeDoneCallback(&countDone, &done);
    // The alpha changes within the call itself. Neither the callback nor the requested removal
    // follows, even after another pass.
    fade->fadeTo(false, 0.0f, 1.0f, true);
    EXPECT_FLOAT_EQ(fade->getAlpha(), 0.0f);
    EXPECT_FALSE(fade->isVisible());
    step(0.1f);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(parent->getChildCount(), 1u);
    EXPECT_TRUE(fade->testOwnFlags(Component::Update));
    fade->fadeTo(true, 0.0f, 0.6f, false);
    EXPECT_FLOAT_EQ(fade->getAlpha(), 0.6f);
    EXPECT_TRUE(fade->isVisible());
}

} // namespace
