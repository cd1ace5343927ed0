/*
 * Drives a ScreenMgr holding up to two TransitionScreens with hand-made frame events and checks
 * how queued switches run. A test queues a screen, advances time with step or settle, then reads
 * the manager's current and incoming screens, its children and the screens' states. The screens
 * get 0.2 s faders while a default step is 0.1 s, so a switch spans several steps and its
 * intermediate states can be observed.
 */
#include "engine/ui/ScreenMgr.h"

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/core/Ref.h"
#include "support/UiTestApp.h"

using engine::AlphaFader;
using engine::Ref;
using engine::ScreenMgr;
using engine::TransitionScreen;

namespace {

class ScreenMgrTest : public ::testing::Test {
protected:
    ScreenMgrTest()
    {
        for (Ref<TransitionScreen>* screen : { &a, &b }) {
            *screen = new TransitionScreen;
            (*screen)->setTransitions(fader(), fader());
        }
    }

    // Keeps a reference to the new fader in faders for the length of the test, because the caller
    // receives a plain pointer.
    AlphaFader* fader()
    {
        faders.emplace_back(new AlphaFader(0.2f));
        return faders.back().get();
    }
    void step(float seconds = 0.1f)
    {
        engine::FrameEvent event = test::frame(seconds);
        mgr->update(event);
    }
    void settle()
    {
        // The limit of 50 steps, 5 s at the default length, makes a manager that stays busy fail
        // the later checks instead of hanging the test.
        for (int i = 0; i < 50 && mgr->isBusy(); ++i)
            step();
    }

    test::UiTestApp app;
    std::vector<Ref<AlphaFader>> faders;
    Ref<ScreenMgr> mgr = new ScreenMgr;
    Ref<TransitionScreen> a, b;
};

TEST_F(ScreenMgrTest, AQueuedScreenIsShownAndBecomesCurrentWhenSettled)
{
    mgr->queueScreen(a.get(), 0.0f);
    EXPECT_TRUE(mgr->isBusy());
    step();
    EXPECT_TRUE(mgr->hasChild(a.get()));
    // A screen is already a child while it fades in, but it becomes current when its transition is
    // over.
    EXPECT_EQ(mgr->getCurrentScreen(), nullptr);
    settle();
    EXPECT_EQ(mgr->getCurrentScreen(), a.get());
    EXPECT_EQ(a->getState(), TransitionScreen::Shown);
}

TEST_F(ScreenMgrTest, OneSwitchAtATime)
{
    mgr->queueScreen(a.get(), 0.0f);
    settle();
    mgr->queueScreen(b.get(), 0.0f);
    mgr->queueScreen(a.get(), 0.0f);
    step();
    // B is switched to; A waits in the queue until that switch is over.
    EXPECT_EQ(mgr->getIncomingScreen(), b.get());
    EXPECT_TRUE(mgr->hasChild(a.get()));
    EXPECT_EQ(a->getState(), TransitionScreen::Hiding);
    // Until B is current, A must not start its second showing, although it is already queued
    // again.
    for (int i = 0; i < 50 && mgr->getCurrentScreen() != b.get(); ++i) {
        EXPECT_NE(a->getState(), TransitionScreen::WaitingToShow);
        step();
    }
    ASSERT_EQ(mgr->getCurrentScreen(), b.get());
    EXPECT_FALSE(mgr->hasChild(a.get()));
    // B has arrived, yet the manager still counts as busy because A is waiting in the queue.
    EXPECT_TRUE(mgr->isBusy());
    settle();
    EXPECT_EQ(mgr->getCurrentScreen(), a.get());
    EXPECT_FALSE(mgr->hasChild(b.get()));
    EXPECT_EQ(mgr->getChildCount(), 1u);
}

TEST_F(ScreenMgrTest, QueueingTheCurrentScreenCausesNoSwitch)
{
    mgr->queueScreen(a.get(), 0.0f);
    settle();
    mgr->queueScreen(a.get(), 0.0f);
    step();
    EXPECT_FALSE(mgr->isBusy());
    EXPECT_EQ(a->getState(), TransitionScreen::Shown);
}

TEST_F(ScreenMgrTest, QueueingNoneHidesTheCurrentScreenAndShowsNothing)
{
    mgr->queueScreen(a.get(), 0.0f);
    settle();
    mgr->queueScreen(nullptr, 0.0f);
    settle();
    EXPECT_EQ(mgr->getCurrentScreen(), nullptr);
    EXPECT_EQ(mgr->getChildCount(), 0u);
    EXPECT_EQ(a->getState(), TransitionScreen::Hidden);
}

TEST_F(ScreenMgrTest, TheIncomingDelayIsUsedAndTheOutgoingHidesAtOnce)
{
    mgr->queueScreen(a.get(), 0.0f);
    settle();
    mgr->queueScreen(b.get(), 0.35f);
    // Two steps make 0.2 s, less than B's delay of 0.35 s, so B still waits while A is already
    // hiding.
    step();
    step();
    EXPECT_EQ(a->getState(), TransitionScreen::Hiding);
    EXPECT_EQ(b->getState(), TransitionScreen::WaitingToShow);
}

TEST_F(ScreenMgrTest, DeactivationBlocksInputWithoutTouchingTheScreens)
{
    mgr->queueScreen(a.get(), 0.0f);
    settle();
    mgr->deactivate();
    EXPECT_NE(mgr->getBlockFlags() & engine::Component::Input, 0u);
    // The screen keeps its key connection; the block flag on the manager is what changes.
    EXPECT_TRUE(a->isConnectedTo(&app.keyDownSignal));
    mgr->activate();
    EXPECT_EQ(mgr->getBlockFlags() & engine::Component::Input, 0u);
}

// A screen that waited before it showed does not wait again before it hides: the switch clears its delay.
TEST_F(ScreenMgrTest, TheOutgoingScreenHidesAtOnceWhateverDelayItWasShownWith)
{
    mgr->queueScreen(a.get(), 0.5f);
    settle();
    ASSERT_EQ(mgr->getCurrentScreen(), a.get());
    mgr->queueScreen(b.get(), 0.0f);
    // After 0.2 s a leftover delay of 0.5 s would still hold A back.
    step();
    step();
    EXPECT_EQ(a->getState(), TransitionScreen::Hiding);
}

} // namespace
