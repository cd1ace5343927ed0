/*
 * Moves a TransitionScreen through shows, hides and interruptions with hand-made frame times, and
 * checks its state, alpha and key input on the way. The fixture hangs the screen under a container
 * that step() updates, so time passes only in those calls. With an effect or a delay, show() and
 * hide() merely begin a change and later updates carry it out, which is why the tests count steps.
 */
#include "engine/ui/TransitionScreen.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "engine/core/Ref.h"
#include "engine/ui/Container.h"
#include "support/UiTestApp.h"

using engine::AlphaFader;
using engine::Component;
using engine::Ref;
using engine::TransitionScreen;

namespace {

struct ActionLog : engine::SignalReceiver {
    void onAction(const std::string& action) { actions.push_back(action); }
    std::vector<std::string> actions;
};

class TransitionScreenTest : public ::testing::Test {
protected:
    TransitionScreenTest()
    {
        parent->addChild(screen);
        screen->setTransitions(fader.get(), fader.get());
        screen->actionSignal.connect(&log, &ActionLog::onAction);
    }

    void step(float seconds)
    {
        engine::FrameEvent event = test::frame(seconds);
        parent->update(event);
    }
    // Judges input by the connection to the app's key signal, so asking fires no key and leaves
    // the log alone.
    bool takesKeys() { return screen->isConnectedTo(&app.keyDownSignal); }

    test::UiTestApp app;
    Ref<engine::Container> parent = new engine::Container;
    TransitionScreen* screen = new TransitionScreen;
    Ref<AlphaFader> fader = new AlphaFader(0.5f);
    ActionLog log;
};

TEST_F(TransitionScreenTest, ADelayedShowWaitsTransparentThenFadesInAndThenTakesInput)
{
    EXPECT_FALSE(screen->isVisible());
    screen->setDelay(0.5f);
    screen->show();
    step(0.25f);
    // Two exact quarters add up to the delay of 0.5, yet the screen still waits: the delay must be
    // passed, not just reached.
    step(0.25f);
    EXPECT_EQ(screen->getState(), TransitionScreen::WaitingToShow);
    EXPECT_FLOAT_EQ(screen->getAlpha(), 0.0f);
    // The update that starts the fade also runs its first step.
    step(0.01f);
    EXPECT_EQ(screen->getState(), TransitionScreen::Showing);
    step(0.24f);
    EXPECT_NEAR(screen->getAlpha(), 0.5f, 1e-5);
    EXPECT_FALSE(takesKeys());
    step(0.25f);
    EXPECT_FLOAT_EQ(screen->getAlpha(), 1.0f);
    EXPECT_FALSE(screen->isSettled());
    // Full alpha does not end the show; one more update is needed to reach Shown, connect the keys
    // and drop the effect.
    step(0.01f);
    EXPECT_EQ(screen->getState(), TransitionScreen::Shown);
    EXPECT_TRUE(screen->isSettled());
    EXPECT_TRUE(takesKeys());
    EXPECT_FALSE(screen->hasEffect(fader.get()));
}

TEST_F(TransitionScreenTest, HideDuringTheShowJumpsToVisibleWaitsAndFadesOut)
{
    screen->show();
    step(0.1f);
    step(0.2f);
    // Set after show(), so the delay holds back the hide alone. The fade has run 0.3 of its 0.5
    // seconds, about 0.6 alpha, when hide() lifts it to 1.
    screen->setDelay(0.2f);
    screen->hide();
    EXPECT_FLOAT_EQ(screen->getAlpha(), 1.0f);
    EXPECT_FALSE(screen->isSettled());
    step(0.1f);
    EXPECT_FLOAT_EQ(screen->getAlpha(), 1.0f);
    step(0.15f);
    EXPECT_EQ(screen->getState(), TransitionScreen::Hiding);
    // The cap of five passes makes a screen that never reaches Hidden fail the checks below
    // instead of looping forever.
    for (int i = 0; i < 5 && screen->getState() != TransitionScreen::Hidden; ++i) {
        EXPECT_FALSE(screen->isSettled());
        step(0.125f);
    }
    step(0.125f);
    EXPECT_EQ(screen->getState(), TransitionScreen::Hidden);
    EXPECT_FLOAT_EQ(screen->getAlpha(), 0.0f);
    EXPECT_FALSE(screen->isVisible());
    EXPECT_FALSE(takesKeys());
}

TEST_F(TransitionScreenTest, ShowDuringTheHideBecomesTransparentAtOnceAndFadesIn)
{
    screen->show();
    // The third step takes the 0.5 second fade past its end (0.6), and the fourth moves the screen
    // to Shown.
    for (int i = 0; i < 4; ++i)
        step(0.2f);
    ASSERT_EQ(screen->getState(), TransitionScreen::Shown);
    screen->hide();
    step(0.1f);
    step(0.1f);
    screen->show();
    EXPECT_FLOAT_EQ(screen->getAlpha(), 0.0f);
    EXPECT_FALSE(takesKeys());
    step(0.1f);
    EXPECT_EQ(screen->getState(), TransitionScreen::Showing);
}

TEST_F(TransitionScreenTest, HidingAHiddenScreenDoesNothingAndANewOneRunsTheFullHide)
{
    // A new screen is invisible but not yet in the Hidden state, so this first hide() runs in
    // full.
    screen->hide();
    EXPECT_EQ(screen->getState(), TransitionScreen::WaitingToHide);
    for (int i = 0; i < 5; ++i)
        step(0.2f);
    ASSERT_EQ(screen->getState(), TransitionScreen::Hidden);
    screen->hide();
    EXPECT_EQ(screen->getState(), TransitionScreen::Hidden);
    EXPECT_TRUE(screen->isSettled());
}

TEST_F(TransitionScreenTest, ActionsFromCodeStillArriveWhileHiding)
{
    screen->setDefaultAction("ok");
    screen->show();
    for (int i = 0; i < 4; ++i)
        step(0.2f);
    app.keyDownSignal.fire(13);
    screen->hide();
    // After hide() the same key must add nothing to the log, while fireAction() still gets
    // through.
    app.keyDownSignal.fire(13);
    screen->fireAction("fromCode");
    EXPECT_EQ(log.actions, (std::vector<std::string> { "ok", "fromCode" }));
}

TEST_F(TransitionScreenTest, WithoutEffectsShowAndHideAreInstant)
{
    Ref<TransitionScreen> bare = new TransitionScreen;
    parent->addChild(bare.get());
    bare->show();
    EXPECT_EQ(bare->getState(), TransitionScreen::Shown);
    EXPECT_TRUE(bare->isVisible());
    EXPECT_TRUE(bare->isConnectedTo(&app.keyDownSignal));
    bare->hide();
    EXPECT_EQ(bare->getState(), TransitionScreen::Hidden);
    EXPECT_FALSE(bare->isVisible());

    bare->setDelay(0.3f);
    bare->show();
    EXPECT_EQ(bare->getState(), TransitionScreen::WaitingToShow);
    // 0.2 is short of the 0.3 delay and 0.4 is past it; with no fade to run, that second update
    // ends in Shown.
    step(0.2f);
    step(0.2f);
    EXPECT_EQ(bare->getState(), TransitionScreen::Shown);
    bare->hide();
    step(0.4f);
    EXPECT_EQ(bare->getState(), TransitionScreen::Hidden);
}

TEST_F(TransitionScreenTest, ReplacingTheEffectsDetachesTheOldOnes)
{
    Ref<AlphaFader> show = new AlphaFader(0.1f);
    Ref<AlphaFader> hide = new AlphaFader(0.1f);
    screen->setTransitions(show.get(), hide.get());
    // The old fader served both directions, so the one call has to release it from both.
    EXPECT_EQ(fader->getTarget(), nullptr);
    EXPECT_FALSE(screen->hasEffect(fader.get()));
    EXPECT_TRUE(screen->hasEffect(show.get()));
    EXPECT_EQ(hide->getTarget(), screen);
    EXPECT_EQ(screen->getTypeName(), "ScreenLayout");
}

} // namespace
