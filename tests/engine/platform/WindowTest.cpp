#include <gtest/gtest.h>

#include <string>

#include "engine/platform/FrameTimeHistory.h"
#include "engine/platform/Window.h"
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
