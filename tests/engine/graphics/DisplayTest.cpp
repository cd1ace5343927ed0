// The display under SDL's dummy video driver (ctest sets SDL_VIDEODRIVER=dummy).

#include <gtest/gtest.h>

#include <SDL.h>
#include <cstdlib>

#include "engine/graphics/DDrawDisplay.h"
#include "engine/os/DisplayOutput.h"
#include "support/FakeApp.h"

using namespace engine;

namespace {

class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        std::string error;
        window = os::createPlainWindow(640, 480, error);
        ASSERT_NE(nullptr, window) << error;
        display = new DDrawDisplay(&app, window);
    }

    void TearDown() override
    {
        display.reset();
        os::DisplayOutput::setFullScreenRefused(false);
        os::DisplayOutput::setFullScreenIgnored(false);
        os::DisplayOutput::setRendererRefused(false);
        os::DisplayOutput::setTexturePresentFailing(false);
        os::destroyPlainWindow(window);
    }

    uint32_t shown(int32_t x, int32_t y)
    {
        std::vector<uint32_t> pixels;
        int32_t w = 0, h = 0;
        EXPECT_TRUE(os::readWindowPixels(window, pixels, w, h));
        return x < w && y < h ? pixels[size_t(y) * w + x] : 0xDEADBEEFu;
    }

    test::FakeApp app;
    SDL_Window* window = nullptr;
    Ref<DDrawDisplay> display;
};

} // namespace

TEST_F(DisplayTest, PresentCopiesTheBuffersColourWhateverItsAlpha)
{
    display->setFullScreen(false);
    display->setSize(640, 480);
    ASSERT_TRUE(display->isReady());
    EXPECT_EQ(640, display->getWidth());
    LockInfo lock = display->lockRect(Rect(10, 20, 12, 22));
    ASSERT_NE(nullptr, lock.pixels);
    EXPECT_EQ(640, lock.pitch);
    lock.pixels[0] = 0x00123456u;
    lock.pixels[1] = 0x80ABCDEFu;
    // A second lock releases the first; the back buffer keeps what was written.
    LockInfo whole = display->lock();
    EXPECT_EQ(0x00123456u, whole.row(20)[10]);
    display->present();
    EXPECT_EQ(0x123456u, shown(10, 20));
    EXPECT_EQ(0xABCDEFu, shown(11, 20));
    EXPECT_FALSE(display->isGdiMode());
}

TEST_F(DisplayTest, MinimiseMakesItNotReadyAndRestoreSetsItUpAgain)
{
    display->setSize(640, 480);
    ASSERT_TRUE(display->isReady());
    app.minimizeCommandSignal.fire();
    EXPECT_FALSE(display->isReady());
    display->present();
    app.restoreCommandSignal.fire();
    EXPECT_TRUE(display->isReady());
}

TEST_F(DisplayTest, RefusedFullScreenStaysWindowed)
{
    display->setSize(640, 480);
    os::DisplayOutput::setFullScreenRefused(true);
    display->setFullScreen(true);
    EXPECT_FALSE(display->isFullScreen());
    EXPECT_TRUE(display->isReady());
    os::DisplayOutput::setFullScreenRefused(false);
    app.maximizeCommandSignal.fire();
    EXPECT_TRUE(display->isFullScreen());
    EXPECT_TRUE(display->isReady());
}

// Without a window manager the request is taken but the window keeps its size: the display goes on in the
// window, at the window's own size.
TEST_F(DisplayTest, FullScreenThatLeavesTheWindowSmallFallsBackToTheWindow)
{
    display->setSize(640, 480);
    os::DisplayOutput::setFullScreenIgnored(true);
    display->setFullScreen(true);
    EXPECT_FALSE(display->isFullScreen());
    EXPECT_TRUE(display->isReady());
    EXPECT_EQ(0u, SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP);
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    EXPECT_EQ(640, width);
    EXPECT_EQ(480, height);
    EXPECT_TRUE(app.logContains("kept its size"));
}

TEST_F(DisplayTest, LeavingFullScreenGivesTheWindowItsSizeBack)
{
    display->setSize(640, 480);
    display->setFullScreen(true);
    ASSERT_TRUE(display->isFullScreen());
    display->setFullScreen(false);
    EXPECT_FALSE(display->isFullScreen());
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    EXPECT_EQ(640, width);
    EXPECT_EQ(480, height);
}

TEST_F(DisplayTest, LostRendererIsRecreated)
{
    display->setSize(640, 480);
    display->output().markLost();
    EXPECT_FALSE(display->isReady());
    display->present();
    EXPECT_TRUE(display->isReady());
    display->lock().pixels[5] = 0xFF00FF00u;
    display->present();
    EXPECT_EQ(0x00FF00u, shown(5, 0));
}

TEST_F(DisplayTest, WithoutARendererTheWindowSurfaceIsUsedForGood)
{
    os::DisplayOutput::setRendererRefused(true);
    display->setSize(640, 480);
    EXPECT_TRUE(display->isGdiMode());
    EXPECT_TRUE(display->isReady());
    EXPECT_TRUE(app.logContains("Forcing GDI blt"));
    display->lock().pixels[640 * 3 + 7] = 0x00C0FFEEu;
    display->present();
    EXPECT_EQ(0xC0FFEEu, shown(7, 3));
    os::DisplayOutput::setRendererRefused(false);
    app.minimizeCommandSignal.fire();
    app.restoreCommandSignal.fire();
    EXPECT_TRUE(display->isGdiMode());
    display->present();
    EXPECT_EQ(0xC0FFEEu, shown(7, 3));
}

// A present that fails for another reason than a lost device gives up the renderer: that frame is lost and
// every later one goes through the window surface.
TEST_F(DisplayTest, AFailedPresentFallsBackToTheWindowSurfaceForGood)
{
    display->setSize(640, 480);
    ASSERT_FALSE(display->isGdiMode());
    os::DisplayOutput::setTexturePresentFailing(true);
    display->lock().pixels[640 * 2 + 4] = 0x00ABCDEFu;
    display->present();
    EXPECT_TRUE(display->isGdiMode());
    EXPECT_TRUE(app.logContains("DDraw blt failed.  Forcing GDI blt.\n( SDL_RenderCopy : refused )"));
    os::DisplayOutput::setTexturePresentFailing(false);
    display->present();
    EXPECT_EQ(0xABCDEFu, shown(4, 2));
    EXPECT_TRUE(display->isGdiMode());
}
