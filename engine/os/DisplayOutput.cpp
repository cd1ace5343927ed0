#include "engine/os/DisplayOutput.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace os {

namespace {

bool g_fullScreenRefused = false;
bool g_rendererRefused = false;
bool g_fullScreenIgnored = false;
bool g_texturePresentFailing = false;

// A window manager answers a full-screen request in its own time; SDL itself waits a tenth of that.
constexpr Uint32 kFullScreenWaitMs = 500;
constexpr Uint32 kFullScreenPollMs = 10;

std::string sdlError(const char* call)
{
    const char* text = SDL_GetError();
    return std::string(call) + " : " + (text && *text ? text : "DirectX error (text not available)");
}

int watchRendererEvents(void* self, SDL_Event* event)
{
    if (event->type == SDL_RENDER_DEVICE_RESET)
        static_cast<DisplayOutput*>(self)->markLost();
    return 0;
}

// The size the X server gives the window, which SDL does not report: it reports the size it asked for.
// False where the window is no X window.
bool realWindowSize(SDL_Window* window, int& width, int& height)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    XSync(info.info.x11.display, False);
    XWindowAttributes attributes;
    if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) == 0)
        return false;
    width = attributes.width;
    height = attributes.height;
    return true;
#else
    (void)window;
    (void)width;
    (void)height;
    return false;
#endif
}

} // namespace

DisplayOutput::DisplayOutput(SDL_Window* window) : m_window(window)
{
    if (m_window)
        SDL_GetWindowSize(m_window, &m_windowedWidth, &m_windowedHeight);
    SDL_AddEventWatch(watchRendererEvents, this);
}

DisplayOutput::~DisplayOutput()
{
    SDL_DelEventWatch(watchRendererEvents, this);
    destroyRenderer();
}

void DisplayOutput::setFullScreenRefused(bool refused)
{
    g_fullScreenRefused = refused;
}

void DisplayOutput::setRendererRefused(bool refused)
{
    g_rendererRefused = refused;
}

void DisplayOutput::setTexturePresentFailing(bool failing)
{
    g_texturePresentFailing = failing;
}

void DisplayOutput::setFullScreenIgnored(bool ignored)
{
    g_fullScreenIgnored = ignored;
}

bool DisplayOutput::createRenderer(int32_t width, int32_t height, std::string& error)
{
    destroyRenderer();
    if (!m_window || g_rendererRefused) {
        error = m_window ? "SDL_CreateRenderer : refused" : "no window";
        return false;
    }
    m_renderer = SDL_CreateRenderer(m_window, -1, 0);
    if (!m_renderer) {
        error = sdlError("SDL_CreateRenderer");
        return false;
    }
    m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!m_texture || SDL_SetTextureBlendMode(m_texture, SDL_BLENDMODE_NONE) != 0 ||
        SDL_RenderSetLogicalSize(m_renderer, width, height) != 0) {
        error = sdlError("SDL_CreateTexture");
        destroyRenderer();
        return false;
    }
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
    m_lost = false;
    return true;
}

void DisplayOutput::destroyRenderer()
{
    if (m_texture)
        SDL_DestroyTexture(m_texture);
    if (m_renderer)
        SDL_DestroyRenderer(m_renderer);
    m_texture = nullptr;
    m_renderer = nullptr;
}

bool DisplayOutput::setFullScreen(bool on, std::string& error)
{
    if (!on) {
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
    if (g_fullScreenRefused) {
        error = "SDL_SetWindowFullscreen : refused";
        return false;
    }
    if (SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        error = sdlError("SDL_SetWindowFullscreen");
        return false;
    }
    if (!coversDesktop()) {
        leaveFullScreen();
        error = "SDL_SetWindowFullscreen : the window kept its size (no window manager made it full screen)";
        return false;
    }
    return true;
}

bool DisplayOutput::coversDesktop() const
{
    if (g_fullScreenIgnored)
        return false;
    SDL_Rect desktop;
    if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(m_window), &desktop) != 0)
        return true;
    const Uint32 start = SDL_GetTicks();
    for (;;) {
        int width = 0, height = 0;
        if (!realWindowSize(m_window, width, height))
            return true;
        if (width >= desktop.w && height >= desktop.h)
            return true;
        if (SDL_GetTicks() - start >= kFullScreenWaitMs)
            return false;
        SDL_Delay(kFullScreenPollMs);
    }
}

void DisplayOutput::leaveFullScreen()
{
    SDL_SetWindowFullscreen(m_window, 0);
    if (m_windowedWidth > 0 && m_windowedHeight > 0)
        SDL_SetWindowSize(m_window, m_windowedWidth, m_windowedHeight);
}

PresentResult DisplayOutput::presentTexture(const uint32_t* pixels, int32_t pitch, int32_t width, int32_t height,
                                            std::string& error)
{
    if (m_lost || !m_renderer) {
        error = "renderer lost";
        return PresentResult::Lost;
    }
    if (g_texturePresentFailing) {
        error = "SDL_RenderCopy : refused";
        return PresentResult::Failed;
    }
    const SDL_Rect area{0, 0, width, height};
    if (SDL_UpdateTexture(m_texture, &area, pixels, pitch * 4) != 0) {
        error = sdlError("SDL_UpdateTexture");
        return m_lost ? PresentResult::Lost : PresentResult::Failed;
    }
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
    SDL_Surface* screen = SDL_GetWindowSurface(m_window);
    if (!screen) {
        error = sdlError("SDL_GetWindowSurface");
        return PresentResult::Failed;
    }
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels), width, height, 32, pitch * 4,
                                                            SDL_PIXELFORMAT_XRGB8888);
    if (!frame) {
        error = sdlError("SDL_CreateRGBSurfaceWithFormatFrom");
        return PresentResult::Failed;
    }
    SDL_SetSurfaceBlendMode(frame, SDL_BLENDMODE_NONE);
    SDL_Rect target{0, 0, screen->w, screen->h};
    const int copied = screen->w == width && screen->h == height ? SDL_BlitSurface(frame, nullptr, screen, nullptr)
                                                                   : SDL_BlitScaled(frame, nullptr, screen, &target);
    SDL_FreeSurface(frame);
    if (copied != 0 || SDL_UpdateWindowSurface(m_window) != 0) {
        error = sdlError("SDL_UpdateWindowSurface");
        return PresentResult::Failed;
    }
    return PresentResult::Ok;
}

bool DisplayOutput::hasWindowSurface(std::string& error)
{
    if (SDL_GetWindowSurface(m_window))
        return true;
    error = sdlError("SDL_GetWindowSurface");
    return false;
}

bool DisplayOutput::isVisible() const
{
    return (SDL_GetWindowFlags(m_window) & SDL_WINDOW_SHOWN) != 0;
}

void DisplayOutput::show()
{
    SDL_ShowWindow(m_window);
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
    if (SDL_Renderer* renderer = SDL_GetRenderer(window)) {
        if (SDL_GetRendererOutputSize(renderer, &width, &height) != 0)
            return false;
        pixels.assign(size_t(width) * size_t(height), 0);
        const bool ok = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_XRGB8888, pixels.data(), width * 4) == 0;
        for (uint32_t& p : pixels)
            p &= 0x00FFFFFFu;
        return ok;
    }
    SDL_Surface* screen = SDL_GetWindowSurface(window);
    if (!screen)
        return false;
    width = screen->w;
    height = screen->h;
    SDL_Surface* copy = SDL_ConvertSurfaceFormat(screen, SDL_PIXELFORMAT_XRGB8888, 0);
    if (!copy)
        return false;
    pixels.assign(size_t(width) * size_t(height), 0);
    for (int32_t y = 0; y < height; ++y)
        SDL_memcpy(pixels.data() + size_t(y) * width, static_cast<uint8_t*>(copy->pixels) + y * copy->pitch,
                   size_t(width) * 4);
    SDL_FreeSurface(copy);
    for (uint32_t& p : pixels)
        p &= 0x00FFFFFFu;
    return true;
}

} // namespace os
