// The application's frame on its real display: a game that creates the display in its init gets each
// frame's render signal with a context on the back surface, and the frame reaches the window.

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/graphics/RenderContext.h"
#include "engine/platform/Win32App.h"
#include "engine/os/DisplayOutput.h"
#include "engine/os/NativeWindow.h"
#include "engine/os/Video.h"
#include "support/FakeGame.h"

namespace {

// Paints a green square into the top left corner of each frame and counts the frames, so a test
// can tell that the render signal came and that the drawing arrived.
struct Painter : engine::SignalReceiver {
    void onRender(engine::RenderContext& context)
    {
        ++frames;
        context.setColor(engine::Color(0.0f, 1.0f, 0.0f, 1.0f));
        context.fillRect(engine::Rect(0, 0, 8, 8));
    }
    int frames = 0;
};

} // namespace

TEST(Win32AppDisplay, FramesAreRenderedIntoTheDisplayAndPresented)
{
    // The final 0 keeps a driver already set in the environment; otherwise SDL's dummy driver lets
    // the test run without a screen. It has to be set before video starts.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    std::string message;
    ASSERT_EQ(os::VideoStatus::Ready, os::startVideo(message)) << message;
    auto record = std::make_shared<test::FakeGame::Record>();
    test::FakeGame::install(record);
    engine::Win32App* app = engine::createApp();
    std::string error;
    auto window = os::NativeWindow::create("display test", 640, 480, error);
    ASSERT_TRUE(window) << error;
    // Fetched now because the window object is moved into the app next, while the pixels are read
    // through the SDL window later.
    SDL_Window* sdlWindow = window->sdlWindow();
    app->setHostWindow(std::move(window));
    app->createGame();
    app->initGame();
    app->initFrameClock();
    EXPECT_FALSE(app->isFullScreen());
    Painter painter;
    app->renderSignal.connect(&painter, &Painter::onRender);
    app->runFrame();
    EXPECT_EQ(1, painter.frames);
    std::vector<uint32_t> pixels;
    int32_t w = 0, h = 0;
    ASSERT_TRUE(os::readWindowPixels(sdlWindow, pixels, w, h));
    ASSERT_EQ(640, w);
    // (3, 3) lies in the green square and (20, 20) outside it. The values read back have a zero
    // top byte, so opaque green is 0x00FF00.
    EXPECT_EQ(0x00FF00u, pixels[3 * 640 + 3]);
    EXPECT_EQ(0u, pixels[20 * 640 + 20]);
    EXPECT_GE(app->getBlitRate(), 0);
    app->closeGame();
    engine::destroyApp();
    test::FakeGame::uninstall();
    os::stopVideo();
}

// The game ends while its display still works: the application shuts the display down after terminate.
TEST(Win32AppDisplay, TheGameIsTerminatedBeforeItsDisplayShutsDown)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    std::string message;
    ASSERT_EQ(os::VideoStatus::Ready, os::startVideo(message)) << message;
    auto record = std::make_shared<test::FakeGame::Record>();
    // Declared ahead of the game's setup because the terminate callback captures it by reference.
    Painter painter;
    // -1 cannot be a frame count, so it reveals a terminate callback that did not run.
    int framesAtTerminate = -1;
    test::FakeGame::install(record, test::FakeGame::standardConfig(), [&](test::FakeGame& game) {
        game.onTerminate = [&](engine::App&) {
            // Runs a whole frame from inside terminate. The painter hears of it while the display
            // still works, which takes the count from 1 to 2.
            engine::getWin32App()->runFrame();
            framesAtTerminate = painter.frames;
        };
    });
    engine::Win32App* app = engine::createApp();
    std::string error;
    auto window = os::NativeWindow::create("display test", 640, 480, error);
    ASSERT_TRUE(window) << error;
    app->setHostWindow(std::move(window));
    app->createGame();
    app->initGame();
    app->initFrameClock();
    app->renderSignal.connect(&painter, &Painter::onRender);
    app->runFrame();
    ASSERT_EQ(painter.frames, 1);
    app->closeGame();
    EXPECT_EQ(framesAtTerminate, 2) << "a frame drawn in terminate reaches the display";
    engine::destroyApp();
    test::FakeGame::uninstall();
    os::stopVideo();
}
