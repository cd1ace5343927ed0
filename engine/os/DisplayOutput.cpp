/*
 * Puts finished frames into an SDL window, either through a renderer with one texture or by
 * copying into the window's own surface. createRenderer picks the path once from what the offered
 * renderer draws on, and openPath opens a path by name; one of them must succeed before present
 * does anything but report a lost renderer. An event watch ties SDL back to the object: a device
 * reset sets m_lost, which stops presenting until a path is opened again, and mouse events are
 * mapped into the picture before the program polls them. Full screen and showing are requests
 * whose outcome is checked afterwards through displayConditions().
 */
#include "engine/os/DisplayOutput.h"

#include <SDL.h>

#include <cmath>

#include "engine/os/DisplayConditions.h"

namespace os {

namespace {

// Where the offered renderer draws on this processor, the path that measured cheaper there (the window
// surface: one copy of the frame, against the software renderer's upload, clear and copy).
constexpr PresentPath kProcessorPath = PresentPath::WindowSurface;

// A window manager that is starting may drop the request to show a window; it is asked again, and the start
// goes on without the window after the whole wait. The quit that SIGTERM queues ends the wait.
constexpr uint32_t kShowWaitMs = 5000;
// Has to be a multiple of kShowPollMs, because show() tests the waited time for an exact multiple.
// With 500 and 10 the request is repeated at 500, 1000 and so on up to 4500 ms.
constexpr uint32_t kShowAskAgainMs = 500;
constexpr uint32_t kShowPollMs = 10;

// Has to run straight after the failing call: SDL keeps one error text per thread, and a later SDL
// call may replace it. A fixed text stands in when SDL left none.
std::string sdlError(const char* call)
{
    const char* text = SDL_GetError();
    return std::string(call) + " : " + (text && *text ? text : "DirectX error (text not available)");
}

// SDL runs this as an event is being added to its queue, so what mapMouse writes into the event is
// what a later poll returns. SDL ignores the return value of a watch.
int watchEvents(void* self, SDL_Event* event)
{
    auto* output = static_cast<DisplayOutput*>(self);
    if (event->type == SDL_RENDER_DEVICE_RESET)
        output->markLost();
    else
        output->mapMouse(*event);
    return 0;
}

// Scaled by the letterbox's scale, rounded toward minus infinity so that the bars map outside the picture.
int32_t toPicture(int32_t windowCoordinate, int32_t offset, float scale)
{
    // With an offset of 100 and a scale of 2, window coordinate 99 gives -0.5 and so -1, which is
    // outside; a plain cast would give 0, the picture's first column.
    return static_cast<int32_t>(std::floor(static_cast<float>(windowCoordinate - offset) / scale));
}

} // namespace

DisplayOutput::DisplayOutput(SDL_Window* window) : m_window(window)
{
    // This is the size that leaving full screen goes back to. It is read only here, so the window
    // should be at its windowed size when the object is made.
    if (m_window)
        SDL_GetWindowSize(m_window, &m_windowedWidth, &m_windowedHeight);
    // The window surface is X's own shared-memory image here, not a texture of a renderer SDL would make
    // behind it (which is the cost this path avoids). The environment's setting stands.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    // SDL keeps this pointer until the destructor takes the watch off, so the object has to stay
    // at one address.
    SDL_AddEventWatch(watchEvents, this);
}

DisplayOutput::~DisplayOutput()
{
    // The watch goes first, so that no event reaches the object while its renderer is being taken
    // down.
    SDL_DelEventWatch(watchEvents, this);
    destroyRenderer();
}

const char* presentPathName(PresentPath path)
{
    switch (path) {
    case PresentPath::Renderer:
        return "the renderer";
    case PresentPath::SoftwareRenderer:
        return "SDL's software renderer";
    case PresentPath::WindowSurface:
        return "the window surface";
    }
    return "";
}

// A 640x480 picture in a 1920x1080 window: 1.33 is less than 1.78, so the height decides. The
// scale is 1080/480 = 2.25, the width 1440, and x = (1920 - 1440) / 2 = 240. In a 600x600 window
// the width decides: scale 0.9375, height 450, y = 75.
Letterbox letterbox(int32_t width, int32_t height, int32_t windowWidth, int32_t windowHeight)
{
    // An empty picture or window, such as a minimised one may report, gets the whole window at
    // scale 1. That avoids the divisions by zero below and leaves callers a scale they can divide
    // by.
    Letterbox box{0, 0, windowWidth, windowHeight, 1.0f};
    if (width <= 0 || height <= 0 || windowWidth <= 0 || windowHeight <= 0)
        return box;
    // As SDL's renderer fits a logical size: the whole of the narrower side, the other one centred.
    const float wanted = float(width) / float(height);
    const float real = float(windowWidth) / float(windowHeight);
    // Equal shapes are compared with a tolerance, so that float rounding cannot cut a one-pixel
    // bar from a window that the picture fills exactly.
    if (std::fabs(wanted - real) < 0.0001f) {
        box.scale = float(windowWidth) / float(width);
    } else if (wanted > real) {
        box.scale = float(windowWidth) / float(width);
        box.height = static_cast<int32_t>(std::floor(float(height) * box.scale));
        box.y = (windowHeight - box.height) / 2;
    } else {
        box.scale = float(windowHeight) / float(height);
        box.width = static_cast<int32_t>(std::floor(float(width) * box.scale));
        box.x = (windowWidth - box.width) / 2;
    }
    return box;
}

// The answer about the offered renderer is kept in m_offeredDrawsOnProcessor, which
// destroyRenderer leaves alone. A call after a lost device therefore goes straight to openPath
// without asking again.
bool DisplayOutput::createRenderer(int32_t width, int32_t height, std::string& error)
{
    destroyRenderer();
    if (!m_window || !displayConditions().grantsRenderer()) {
        error = m_window ? "SDL_CreateRenderer : refused" : "no window";
        return false;
    }
    if (!m_offeredDrawsOnProcessor)
        m_offeredDrawsOnProcessor = displayConditions().offerDrawsOnProcessor(m_window, m_offeredRenderer);
    // Still empty means the conditions could not tell beforehand, so a renderer is made and asked.
    // One on a graphics processor is kept as the present path instead of being made twice.
    if (!m_offeredDrawsOnProcessor) {
        SDL_Renderer* offered = SDL_CreateRenderer(m_window, -1, 0);
        if (!offered) {
            error = sdlError("SDL_CreateRenderer");
            return false;
        }
        m_offeredDrawsOnProcessor = displayConditions().drawsOnProcessor(offered, m_offeredRenderer);
        if (!*m_offeredDrawsOnProcessor) {
            m_renderer = offered;
            m_path = PresentPath::Renderer;
            return openTexture(width, height, error);
        }
        // The renderer has to be gone before the window surface is used: SDL does not allow both
        // on one window.
        SDL_DestroyRenderer(offered);
    }
    return openPath(*m_offeredDrawsOnProcessor ? kProcessorPath : PresentPath::Renderer, width, height, error);
}

bool DisplayOutput::openPath(PresentPath path, int32_t width, int32_t height, std::string& error)
{
    destroyRenderer();
    if (!m_window) {
        error = "no window";
        return false;
    }
    // Set before the attempt, so path() names the path last tried even when opening it fails.
    m_path = path;
    if (path == PresentPath::WindowSurface) {
        if (!hasWindowSurface(error))
            return false;
        // Only the window surface path records the picture's size, because mapMouse needs it
        // there. On the renderer paths SDL maps the mouse itself from the logical size.
        m_pictureWidth = width;
        m_pictureHeight = height;
        m_pathOpen = true;
        m_lost = false;
        return true;
    }
    m_renderer = SDL_CreateRenderer(m_window, -1, path == PresentPath::SoftwareRenderer ? SDL_RENDERER_SOFTWARE : 0);
    if (!m_renderer) {
        error = sdlError("SDL_CreateRenderer");
        return false;
    }
    return openTexture(width, height, error);
}

// Needs m_renderer to be set already, and is the shared last step of both ways to a renderer. On
// failure it drops the renderer too, so no half-open path remains.
bool DisplayOutput::openTexture(int32_t width, int32_t height, std::string& error)
{
    m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!m_texture || SDL_SetTextureBlendMode(m_texture, SDL_BLENDMODE_NONE) != 0 ||
        SDL_RenderSetLogicalSize(m_renderer, width, height) != 0) {
        // The text is fetched before destroyRenderer, whose SDL calls could overwrite it.
        error = sdlError("SDL_CreateTexture");
        destroyRenderer();
        return false;
    }
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
    m_pathOpen = true;
    m_lost = false;
    return true;
}

void DisplayOutput::destroyRenderer()
{
    // The texture goes before its renderer, because SDL_DestroyRenderer frees the renderer's
    // textures and the pointer would then be stale.
    if (m_texture)
        SDL_DestroyTexture(m_texture);
    if (m_renderer)
        SDL_DestroyRenderer(m_renderer);
    m_texture = nullptr;
    m_renderer = nullptr;
    // From here present answers Lost until a path is opened again. m_lost and m_path keep their
    // values.
    m_pathOpen = false;
    m_pictureWidth = 0;
    m_pictureHeight = 0;
}

bool DisplayOutput::setFullScreen(bool on, std::string& error)
{
    if (!on) {
        // Read before the call below, which clears the flags. The constant holds more than one
        // bit, so the test against zero also catches the other full screen mode. A window that was
        // not in full screen keeps whatever size it has now.
        const bool wasFullScreen = (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        if (SDL_SetWindowFullscreen(m_window, 0) != 0) {
            error = sdlError("SDL_SetWindowFullscreen");
            return false;
        }
        // SDL keeps the desktop's size for the window until it is sized again.
        if (wasFullScreen && m_windowedWidth > 0 && m_windowedHeight > 0)
            SDL_SetWindowSize(m_window, m_windowedWidth, m_windowedHeight);
        return true;
    }
    // The refusals that can be known beforehand come first, so that a full screen request that
    // cannot succeed never reaches SDL and the window is left as it was.
    if (!isVisible()) {
        error = "SDL_SetWindowFullscreen : the window is not shown yet";
        return false;
    }
    if (!displayConditions().grantsFullScreen()) {
        error = "SDL_SetWindowFullscreen : refused";
        return false;
    }
    if (!displayConditions().hasWindowManager(m_window)) {
        error = "SDL_SetWindowFullscreen : no window manager runs to make the window full screen";
        return false;
    }
    if (SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        error = sdlError("SDL_SetWindowFullscreen");
        return false;
    }
    // Success from SDL only means the request was accepted, so the resulting size is checked and
    // the request undone if the window did not grow.
    if (!displayConditions().coversDesktop(m_window)) {
        leaveFullScreen();
        error = "SDL_SetWindowFullscreen : the window kept its size (no window manager made it full screen)";
        return false;
    }
    return true;
}

// Results are ignored because this runs while a failure is already being reported, and that reason
// is the one the caller should get.
void DisplayOutput::leaveFullScreen()
{
    SDL_SetWindowFullscreen(m_window, 0);
    if (m_windowedWidth > 0 && m_windowedHeight > 0)
        SDL_SetWindowSize(m_window, m_windowedWidth, m_windowedHeight);
}

PresentResult DisplayOutput::present(const uint32_t* pixels, int32_t pitch, int32_t width, int32_t height,
                                     std::string& error)
{
    // Checked before any SDL call, since after a reset the texture may no longer be usable. Lost
    // asks the caller to open the path again; Failed means this frame did not get through.
    if (m_lost || !m_pathOpen) {
        error = "renderer lost";
        return PresentResult::Lost;
    }
    if (!displayConditions().presentsFrames()) {
        error = m_renderer ? "SDL_RenderCopy : refused" : "SDL_UpdateWindowSurface : refused";
        return PresentResult::Failed;
    }
    // An open path without a renderer can only be the window surface, so the pointer decides here
    // and m_path is not consulted.
    if (!m_renderer)
        return presentWindowSurface(pixels, pitch, width, height, error);
    return presentRendered(pixels, pitch, width, height, error);
}

PresentResult DisplayOutput::presentRendered(const uint32_t* pixels, int32_t pitch, int32_t width, int32_t height,
                                             std::string& error)
{
    const SDL_Rect area{0, 0, width, height};
    // The pitch counts pixels while SDL wants bytes: 640 pixels a row become 2560. The frame is
    // written to the texture's top left corner, but the whole texture is drawn below, so frames
    // should have the size the path was opened with.
    if (SDL_UpdateTexture(m_texture, &area, pixels, pitch * 4) != 0) {
        error = sdlError("SDL_UpdateTexture");
        // The watch can set m_lost while SDL is inside one of these calls, so the flag is read
        // again afterwards to tell a reset from an ordinary failure.
        return m_lost ? PresentResult::Lost : PresentResult::Failed;
    }
    // The clear also covers the bars outside the logical size, and it is needed for each frame
    // because SDL does not promise what the back buffer holds after a present.
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    if (SDL_RenderClear(m_renderer) != 0 || SDL_RenderCopy(m_renderer, m_texture, nullptr, nullptr) != 0) {
        error = sdlError("SDL_RenderCopy");
        return m_lost ? PresentResult::Lost : PresentResult::Failed;
    }
    SDL_RenderPresent(m_renderer);
    return m_lost ? PresentResult::Lost : PresentResult::Ok;
}

PresentResult DisplayOutput::presentWindowSurface(const uint32_t* pixels, int32_t pitch, int32_t width,
                                                  int32_t height, std::string& error)
{
    // Fetched for each frame and never stored: SDL invalidates the surface when the window is
    // resized and makes a new one on the next request.
    SDL_Surface* screen = SDL_GetWindowSurface(m_window);
    if (!screen) {
        error = sdlError("SDL_GetWindowSurface");
        return PresentResult::Failed;
    }
    // Wraps the caller's pixels without copying them. The cast only satisfies SDL's signature, as
    // the blits just read from this surface, and freeing it leaves the pixels alone. The X format
    // makes SDL ignore the alpha byte.
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels), width, height, 32, pitch * 4,
                                                            SDL_PIXELFORMAT_XRGB8888);
    if (!frame) {
        error = sdlError("SDL_CreateRGBSurfaceWithFormatFrom");
        return PresentResult::Failed;
    }
    SDL_SetSurfaceBlendMode(frame, SDL_BLENDMODE_NONE);
    int copied = 0;
    if (screen->w == width && screen->h == height) {
        copied = SDL_BlitSurface(frame, nullptr, screen, nullptr);
    } else {
        const Letterbox box = letterbox(width, height, screen->w, screen->h);
        SDL_Rect picture{box.x, box.y, box.width, box.height};
        // The bars: the window's parts the picture leaves, as the renderer clears them.
        const Uint32 black = SDL_MapRGB(screen->format, 0, 0, 0);
        // Top, bottom, left and right. For 640x480 in 1920x1080 the box is 1440x1080 at x = 240,
        // so the first two have no height and the others are 240 wide, starting at 0 and 1680.
        const SDL_Rect bars[] = {
            {0, 0, screen->w, box.y},
            {0, box.y + box.height, screen->w, screen->h - box.y - box.height},
            {0, box.y, box.x, box.height},
            {box.x + box.width, box.y, screen->w - box.x - box.width, box.height},
        };
        for (const SDL_Rect& bar : bars) {
            if (bar.w > 0 && bar.h > 0)
                SDL_FillRect(screen, &bar, black);
        }
        copied = SDL_BlitScaled(frame, nullptr, screen, &picture);
    }
    // Freed before the results are checked, so both outcomes below release it. If the copy failed,
    // the window is not updated.
    SDL_FreeSurface(frame);
    if (copied != 0 || SDL_UpdateWindowSurface(m_window) != 0) {
        error = sdlError("SDL_UpdateWindowSurface");
        return PresentResult::Failed;
    }
    return m_lost ? PresentResult::Lost : PresentResult::Ok;
}

bool DisplayOutput::hasWindowSurface(std::string& error)
{
    // Asking makes the surface if there is none yet, so this is a real trial of the path and not
    // just a query.
    if (SDL_GetWindowSurface(m_window))
        return true;
    error = sdlError("SDL_GetWindowSurface");
    return false;
}

bool DisplayOutput::isVisible() const
{
    return (SDL_GetWindowFlags(m_window) & SDL_WINDOW_SHOWN) != 0;
}

// Does nothing while a renderer exists, since SDL then maps the mouse for the logical size and a
// second mapping would scale twice.
void DisplayOutput::mapMouse(SDL_Event& event) const
{
    if (m_renderer || m_pictureWidth <= 0 || m_pictureHeight <= 0)
        return;
    Sint32* x = nullptr;
    Sint32* y = nullptr;
    Uint32 windowId = 0;
    switch (event.type) {
    case SDL_MOUSEMOTION:
        x = &event.motion.x;
        y = &event.motion.y;
        windowId = event.motion.windowID;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        x = &event.button.x;
        y = &event.button.y;
        windowId = event.button.windowID;
        break;
    default:
        return;
    }
    if (windowId != SDL_GetWindowID(m_window))
        return;
    int windowWidth = 0, windowHeight = 0;
    SDL_GetWindowSize(m_window, &windowWidth, &windowHeight);
    if (windowWidth == m_pictureWidth && windowHeight == m_pictureHeight)
        return;
    // The same letterbox as the one used for drawing, so a click lands on the pixel seen there.
    // For 640x480 in 1920x1080, window point (960, 540) becomes (320, 240).
    const Letterbox box = letterbox(m_pictureWidth, m_pictureHeight, windowWidth, windowHeight);
    *x = toPicture(*x, box.x, box.scale);
    *y = toPicture(*y, box.y, box.scale);
    // Relative motion is a distance, so the bars' offset plays no part: at a scale of 2.25 a move
    // of 9 becomes 4. The cast rounds toward zero.
    if (event.type == SDL_MOUSEMOTION) {
        event.motion.xrel = static_cast<Sint32>(float(event.motion.xrel) / box.scale);
        event.motion.yrel = static_cast<Sint32>(float(event.motion.yrel) / box.scale);
    }
}

bool DisplayOutput::show(std::string& error)
{
    DisplayConditions& conditions = displayConditions();
    if (!conditions.requestShow(m_window)) {
        SDL_ShowWindow(m_window);
        return true;
    }
    // The time waited is the sum of the pauses, not a clock reading. The window is tested before
    // the time limit, so one that appears during the last pause still counts as shown.
    for (uint32_t waited = 0;; waited += kShowPollMs) {
        if (conditions.isShown(m_window)) {
            // SDL waits for no answer for a window that is shown already: it only marks it shown.
            SDL_ShowWindow(m_window);
            return true;
        }
        // This pumps events but only peeks at the quit, which stays queued for the program's own
        // event loop to find.
        if (SDL_QuitRequested()) {
            error = "an end was asked for";
            return false;
        }
        if (waited >= kShowWaitMs) {
            error = "no window manager answered in " + std::to_string(kShowWaitMs / 1000) + " seconds";
            return false;
        }
        if (waited > 0 && waited % kShowAskAgainMs == 0)
            conditions.requestShow(m_window);
        conditions.pause(kShowPollMs);
    }
}

bool DisplayOutput::isMinimized() const
{
    return (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MINIMIZED) != 0;
}

void DisplayOutput::minimize()
{
    SDL_MinimizeWindow(m_window);
}

void DisplayOutput::restore()
{
    SDL_RestoreWindow(m_window);
}

// The caller owns the window and gives it back to destroyPlainWindow, which leaves SDL video
// running for later windows.
SDL_Window* createPlainWindow(int32_t width, int32_t height, std::string& error)
{
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = sdlError("SDL_InitSubSystem");
        return nullptr;
    }
    SDL_Window* window = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                                          SDL_WINDOW_HIDDEN);
    if (!window)
        error = sdlError("SDL_CreateWindow");
    return window;
}

void destroyPlainWindow(SDL_Window* window)
{
    if (window)
        SDL_DestroyWindow(window);
}

bool readWindowPixels(SDL_Window* window, std::vector<uint32_t>& pixels, int32_t& width, int32_t& height)
{
    // A window with a renderer has to be read through it, as the window surface may not be used
    // beside one.
    if (SDL_Renderer* renderer = SDL_GetRenderer(window)) {
        if (SDL_GetRendererOutputSize(renderer, &width, &height) != 0)
            return false;
        pixels.assign(size_t(width) * size_t(height), 0);
        const bool ok = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_XRGB8888, pixels.data(), width * 4) == 0;
        // The top byte of this format carries no meaning and may hold anything, so it is cleared
        // to let pixels be compared as plain numbers.
        for (uint32_t& p : pixels)
            p &= 0x00FFFFFFu;
        return ok;
    }
    SDL_Surface* screen = SDL_GetWindowSurface(window);
    if (!screen)
        return false;
    width = screen->w;
    height = screen->h;
    // The window surface has whatever format suits the screen, so it is converted before its bytes
    // are read as 32-bit pixels.
    SDL_Surface* copy = SDL_ConvertSurfaceFormat(screen, SDL_PIXELFORMAT_XRGB8888, 0);
    if (!copy)
        return false;
    pixels.assign(size_t(width) * size_t(height), 0);
    // Copied row by row because a surface's rows may be padded, while the result has none.
    for (int32_t y = 0; y < height; ++y)
        SDL_memcpy(pixels.data() + size_t(y) * width, static_cast<uint8_t*>(copy->pixels) + y * copy->pitch,
                   size_t(width) * 4);
    SDL_FreeSurface(copy);
    for (uint32_t& p : pixels)
        p &= 0x00FFFFFFu;
    return true;
}

} // namespace os
