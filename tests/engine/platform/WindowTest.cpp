#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "engine/platform/FrameTimeHistory.h"
#include "engine/platform/Window.h"
#include "engine/os/EventPump.h"
#include "engine/os/NativeWindow.h"
#include "engine/os/Video.h"
#include "support/FakeApp.h"

namespace {

TEST(FrameTimeHistory, AveragesOverTheWholeRing)
{
    engine::FrameTimeHistory<4> history;
    EXPECT_EQ(history.average(), 0);
    history.push(8);
    EXPECT_EQ(history.average(), 2);
    for (int i = 0; i < 3; ++i)
        history.push(8);
    EXPECT_EQ(history.average(), 8);
    history.push(12);
    EXPECT_EQ(history.average(), 9);
    history.push(3);
    EXPECT_EQ(history.average(), 7);
}

// Under SDL's dummy driver, which the tests ask for.
class WindowOnDummyVideo : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string reason;
        ASSERT_EQ(os::startVideo(reason), os::VideoStatus::Ready) << reason;
    }
    void TearDown() override { os::stopVideo(); }

    test::FakeApp app;
};

TEST_F(WindowOnDummyVideo, StartsHiddenWithTheClientSizeAndShowsWhenAsked)
{
    engine::registerWindowClass(nullptr, "Kelvo", 204);
    engine::Ref<engine::Window> window(new engine::Window);
    ASSERT_TRUE(window->create(nullptr, "Ottum Dash!", 640, 480));
    os::NativeWindow* native = window->handle();
    ASSERT_NE(native, nullptr);
    EXPECT_FALSE(native->isVisible());
    EXPECT_EQ(native->clientWidth(), 640);
    EXPECT_EQ(native->clientHeight(), 480);
    native->setClientSize(320, 200);
    EXPECT_EQ(native->clientWidth(), 320);
    EXPECT_EQ(native->clientHeight(), 200);
    native->show();
    EXPECT_TRUE(native->isVisible());
    EXPECT_NE(native->id(), 0u);
}

// Closing the last window is the close command, which the game may refuse: SDL must not make it a quit.
TEST_F(WindowOnDummyVideo, ClosingTheLastWindowIsNoQuitOnceTheVideoStarts)
{
    EXPECT_FALSE(SDL_GetHintBoolean(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, SDL_TRUE));
}

// The frame's last millisecond is waited out in short sleeps: each one sleeps (a loop around it never spins
// a core) and ends within the millisecond (the frame is never late for it).
TEST_F(WindowOnDummyVideo, TheFrameWaitsLastMillisecondIsAShortSleep)
{
    using Clock = std::chrono::steady_clock;
    os::EventPump pump;
    Clock::duration shortest = Clock::duration::max();
    for (int i = 0; i < 20; ++i) {
        const Clock::time_point start = Clock::now();
        pump.wait(0);
        shortest = std::min(shortest, Clock::now() - start);
    }
    EXPECT_GE(shortest, std::chrono::microseconds(100));
    EXPECT_LT(shortest, std::chrono::milliseconds(1));
}

TEST_F(WindowOnDummyVideo, AnAdoptedWindowIsLeftToItsOwner)
{
    std::string error;
    std::unique_ptr<os::NativeWindow> owner = os::NativeWindow::create("host", 100, 80, error);
    ASSERT_NE(owner, nullptr) << error;
    {
        std::unique_ptr<os::NativeWindow> adopted = os::NativeWindow::adopt(owner->sdlWindow());
        ASSERT_NE(adopted, nullptr);
        EXPECT_EQ(adopted->id(), owner->id());
    }
    EXPECT_EQ(owner->clientWidth(), 100);
    EXPECT_EQ(os::NativeWindow::adopt(nullptr), nullptr);
}

} // namespace
