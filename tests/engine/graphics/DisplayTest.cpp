// The display under SDL's dummy video driver (ctest sets SDL_VIDEODRIVER=dummy).

#include <gtest/gtest.h>

#include <SDL.h>
#include <csignal>
#include <cstdlib>
#include <limits>
#include <optional>

#include "engine/graphics/DDrawDisplay.h"
#include "engine/os/DisplayConditions.h"
#include "engine/os/DisplayOutput.h"
#include "support/DisplayFaults.h"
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
    test::DisplayFaults faults;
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
    faults.fullScreenRefused = true;
    display->setFullScreen(true);
    EXPECT_FALSE(display->isFullScreen());
    EXPECT_TRUE(display->isReady());
    faults.fullScreenRefused = false;
    app.maximizeCommandSignal.fire();
    EXPECT_TRUE(display->isFullScreen());
    EXPECT_TRUE(display->isReady());
}

// Without a window manager the request is taken but the window keeps its size: the display goes on in the
// window, at the window's own size.
TEST_F(DisplayTest, FullScreenThatLeavesTheWindowSmallFallsBackToTheWindow)
{
    display->setSize(640, 480);
    faults.fullScreenIgnored = true;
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

// Where no window manager runs, full screen is not asked for at all (nobody would answer, and the request
// would only be waited for): the display goes on in the window, at once.
TEST_F(DisplayTest, WithoutAWindowManagerFullScreenIsNotAskedForAndTheWindowStays)
{
    display->setSize(640, 480);
    faults.windowManagerMissing = true;
    display->setFullScreen(true);
    EXPECT_FALSE(display->isFullScreen());
    EXPECT_TRUE(display->isReady());
    EXPECT_EQ(0, faults.desktopChecks);
    EXPECT_EQ(0u, SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP);
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    EXPECT_EQ(640, width);
    EXPECT_EQ(480, height);
    EXPECT_TRUE(app.logContains("no window manager runs to make the window full screen"));
    faults.windowManagerMissing = false;
    display->setFullScreen(true);
    EXPECT_TRUE(display->isFullScreen());
    EXPECT_EQ(1, faults.desktopChecks);
}

// A window manager that is starting may drop the request to show the window: it is asked again until it
// answers, and the display goes full screen as asked.
TEST_F(DisplayTest, ARequestToShowTheWindowThatIsDroppedIsAskedAgain)
{
    faults.showRequestsDropped = 2;
    display->setFullScreen(true);
    display->setSize(640, 480);
    EXPECT_EQ(3, faults.showRequests);
    EXPECT_NE(0u, SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN);
    EXPECT_TRUE(display->isFullScreen());
    EXPECT_TRUE(display->isReady());
    EXPECT_FALSE(app.logContains("not shown"));
}

// A window manager that never answers is waited for a few seconds: the game goes on in its window, which is
// not asked to be full screen while nobody shows it, and a later mode change asks again.
TEST_F(DisplayTest, AWindowNobodyShowsIsWaitedForAFewSecondsAndTheGameGoesOnInTheWindow)
{
    faults.showRequestsDropped = std::numeric_limits<int32_t>::max();
    display->setFullScreen(true);
    display->setSize(640, 480);
    EXPECT_EQ(5000u, faults.waitedMilliseconds);
    EXPECT_GT(faults.showRequests, 1);
    EXPECT_TRUE(display->isReady());
    EXPECT_FALSE(display->isFullScreen());
    EXPECT_TRUE(display->isFullScreenRefused());
    EXPECT_EQ(0, faults.desktopChecks);
    EXPECT_EQ(0u, SDL_GetWindowFlags(window) & (SDL_WINDOW_SHOWN | SDL_WINDOW_FULLSCREEN_DESKTOP));
    EXPECT_TRUE(app.logContains("the window is not shown: no window manager answered in 5 seconds"));
    EXPECT_TRUE(app.logContains("the window is not shown yet"));
    faults.showRequestsDropped = 0;
    display->setFullScreen(true);
    EXPECT_NE(0u, SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN);
    EXPECT_TRUE(display->isFullScreen());
}

// SIGTERM and SIGINT queue SDL's quit: a wait for a window manager's answer ends at once, and the quit stays
// queued for the message loop, which closes the game.
TEST_F(DisplayTest, AnEndAskedForWhileTheWindowIsNotShownEndsTheWait)
{
    for (const int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        struct sigaction action {};
        ASSERT_EQ(0, sigaction(sig, nullptr, &action));
        ASSERT_TRUE(action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN) << "SDL catches the signal";
        display = new DDrawDisplay(&app, window);
        faults.showRequestsDropped = std::numeric_limits<int32_t>::max();
        faults.waitedMilliseconds = 0;
        faults.whenShowRequested = [sig] { raise(sig); };
        display->setSize(640, 480);
        faults.whenShowRequested = nullptr;
        EXPECT_EQ(0u, faults.waitedMilliseconds);
        EXPECT_TRUE(display->isReady());
        EXPECT_TRUE(app.logContains("the window is not shown: an end was asked for"));
        EXPECT_EQ(1, SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT));
        SDL_FlushEvent(SDL_QUIT);
        app.takeLog();
    }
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
    faults.rendererRefused = true;
    display->setSize(640, 480);
    EXPECT_TRUE(display->isGdiMode());
    EXPECT_TRUE(display->isReady());
    EXPECT_TRUE(app.logContains("Forcing GDI blt"));
    display->lock().pixels[640 * 3 + 7] = 0x00C0FFEEu;
    display->present();
    EXPECT_EQ(0xC0FFEEu, shown(7, 3));
    faults.rendererRefused = false;
    app.minimizeCommandSignal.fire();
    app.restoreCommandSignal.fire();
    EXPECT_TRUE(display->isGdiMode());
    display->present();
    EXPECT_EQ(0xC0FFEEu, shown(7, 3));
}

// A present that fails for another reason than a lost device gives up the renderer or the window surface
// it chose: that frame is lost and every later one goes through the window surface.
TEST_F(DisplayTest, AFailedPresentFallsBackToTheWindowSurfaceForGood)
{
    const std::pair<bool, const char*> cases[] = {
        {false, "DDraw blt failed.  Forcing GDI blt.\n( SDL_RenderCopy : refused )"},
        {true, "DDraw blt failed.  Forcing GDI blt.\n( SDL_UpdateWindowSurface : refused )"},
    };
    for (const auto& [onProcessor, logged] : cases) {
        SCOPED_TRACE(onProcessor ? "window surface" : "renderer");
        display = new DDrawDisplay(&app, window);
        faults.rendererOnProcessor = onProcessor;
        display->setSize(640, 480);
        ASSERT_FALSE(display->isGdiMode());
        faults.presentFailing = true;
        display->lock().pixels[640 * 2 + 4] = 0x00ABCDEFu;
        display->present();
        EXPECT_TRUE(display->isGdiMode());
        EXPECT_TRUE(app.logContains(logged));
        faults.presentFailing = false;
        display->present();
        EXPECT_EQ(0xABCDEFu, shown(4, 2));
        EXPECT_TRUE(display->isGdiMode());
    }
}

// A renderer on a graphics processor is kept; one that draws on this processor gives way to the window
// surface, which shows the same frame without a renderer on the window.
TEST_F(DisplayTest, ARendererThatDrawsOnTheProcessorGivesWayToTheWindowSurface)
{
    const std::pair<bool, os::PresentPath> cases[] = {
        {false, os::PresentPath::Renderer},
        {true, os::PresentPath::WindowSurface},
    };
    for (const auto& [onProcessor, path] : cases) {
        SCOPED_TRACE(os::presentPathName(path));
        display = new DDrawDisplay(&app, window);
        faults.rendererOnProcessor = onProcessor;
        display->setSize(640, 480);
        ASSERT_TRUE(display->isReady());
        EXPECT_EQ(path, display->output().path());
        EXPECT_EQ(path == os::PresentPath::Renderer, SDL_GetRenderer(window) != nullptr);
        EXPECT_FALSE(display->isGdiMode());
        EXPECT_TRUE(app.logContains(std::string("presenting through ") + os::presentPathName(path)));
        display->lock().pixels[640 * 9 + 3] = 0xFF0A0B0Cu;
        display->present();
        EXPECT_EQ(0x0A0B0Cu, shown(3, 9));
        // A lost device and full screen keep the path chosen.
        display->output().markLost();
        display->present();
        display->setFullScreen(true);
        ASSERT_TRUE(display->isFullScreen());
        EXPECT_EQ(path, display->output().path());
        display->setFullScreen(false);
        app.takeLog();
    }
}

// Where what the offered renderer draws on is known before one is made, none is made only to be asked and
// dropped; where only a made one tells, it is made once, and kept where it draws on a graphics processor.
TEST_F(DisplayTest, ThePresentPathIsChosenWithoutARendererMadeOnlyToBeDropped)
{
    struct Case {
        const char* name;
        bool offerUnknown;
        std::optional<bool> onProcessor;
        os::PresentPath path;
        int32_t renderersAsked;
    };
    const Case cases[] = {
        {"the dummy driver offers its software renderer", false, std::nullopt, os::PresentPath::WindowSurface, 0},
        {"an offer known to draw on the processor", false, true, os::PresentPath::WindowSurface, 0},
        {"an offer known to draw on a graphics processor", false, false, os::PresentPath::Renderer, 0},
        {"a made renderer on the processor", true, true, os::PresentPath::WindowSurface, 1},
        {"a made renderer on a graphics processor", true, false, os::PresentPath::Renderer, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        display = new DDrawDisplay(&app, window);
        faults.offerUnknown = c.offerUnknown;
        faults.rendererOnProcessor = c.onProcessor;
        faults.renderersAsked = 0;
        display->setSize(640, 480);
        ASSERT_TRUE(display->isReady());
        EXPECT_EQ(c.path, display->output().path());
        EXPECT_EQ(c.renderersAsked, faults.renderersAsked);
        EXPECT_EQ(c.path == os::PresentPath::Renderer, SDL_GetRenderer(window) != nullptr);
        // A lost device makes the renderer again without asking once more.
        display->output().markLost();
        display->present();
        EXPECT_EQ(c.path, display->output().path());
        EXPECT_EQ(c.renderersAsked, faults.renderersAsked);
        app.takeLog();
    }
}

// What SDL offers on the dummy driver is known without a renderer: GL does not load there, and SDL goes on
// to its software renderer, whichever renderer its hint names.
TEST(DisplayConditions, TheDummyDriversOfferIsItsSoftwareRendererWhateverTheHint)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    std::string error;
    SDL_Window* window = os::createPlainWindow(640, 480, error);
    ASSERT_NE(nullptr, window) << error;
    for (const char* hint : {"", "software", "opengl", "opengles2"}) {
        SCOPED_TRACE(hint);
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, hint);
        std::string name;
        EXPECT_EQ(std::optional<bool>(true), os::displayConditions().offerDrawsOnProcessor(window, name));
        EXPECT_EQ("software", name);
    }
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, nullptr);
    EXPECT_EQ(nullptr, SDL_GetRenderer(window));
    os::destroyPlainWindow(window);
}

// In full screen the window surface shows the picture scaled to the desktop, and the mouse's window
// pixels come back as points of the picture, as the renderer's logical size does it.
TEST_F(DisplayTest, TheWindowSurfaceScalesTheFullScreenAndMapsTheMouseBack)
{
    faults.rendererOnProcessor = true;
    display->setSize(640, 480);
    display->setFullScreen(true);
    ASSERT_TRUE(display->isFullScreen());
    ASSERT_EQ(os::PresentPath::WindowSurface, display->output().path());
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    ASSERT_GT(width, 640);
    const os::Letterbox box = os::letterbox(640, 480, width, height);
    LockInfo lock = display->lockRect(Rect(100, 200, 104, 204));
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            lock.row(y)[x] = 0x00123456u;
    display->present();
    const auto inWindow = [&](float picture, int32_t offset) { return offset + int32_t((picture + 2.0f) * box.scale); };
    EXPECT_EQ(0x123456u, shown(inWindow(100, box.x), inWindow(200, box.y)));
    EXPECT_EQ(0u, shown(inWindow(90, box.x), inWindow(200, box.y)));

    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.windowID = SDL_GetWindowID(window);
    click.button.button = SDL_BUTTON_LEFT;
    click.button.state = SDL_PRESSED;
    // The window pixel under the middle of the picture's pixel (320, 240).
    click.button.x = box.x + int32_t(320.5f * box.scale);
    click.button.y = box.y + int32_t(240.5f * box.scale);
    ASSERT_EQ(1, SDL_PushEvent(&click));
    SDL_Event seen{};
    ASSERT_EQ(1, SDL_PeepEvents(&seen, 1, SDL_GETEVENT, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONDOWN));
    EXPECT_EQ(320, seen.button.x);
    EXPECT_EQ(240, seen.button.y);
}

TEST(Letterbox, FitsThePictureAndCentresTheOtherSide)
{
    struct Case {
        int32_t windowWidth, windowHeight, x, y, width, height;
    };
    const Case cases[] = {
        {640, 480, 0, 0, 640, 480},
        {1024, 768, 0, 0, 1024, 768},
        {1920, 1080, 240, 0, 1440, 1080},
        {1280, 1024, 0, 32, 1280, 960},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.windowWidth) + "x" + std::to_string(c.windowHeight));
        const os::Letterbox box = os::letterbox(640, 480, c.windowWidth, c.windowHeight);
        EXPECT_EQ(c.x, box.x);
        EXPECT_EQ(c.y, box.y);
        EXPECT_EQ(c.width, box.width);
        EXPECT_EQ(c.height, box.height);
    }
}
