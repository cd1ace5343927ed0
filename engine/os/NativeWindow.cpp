/*
 * Wraps an SDL window and passes each request on to it. The two factories differ in ownership
 * alone: a window made by create is destroyed with the wrapper, an adopted one outlives it. Size
 * and state are asked of SDL each time and not cached, so changes made by the user or a host show
 * at once.
 */
#include "engine/os/NativeWindow.h"

#include <SDL.h>

#include "engine/core/CodePage.h"

namespace os {

std::unique_ptr<NativeWindow> NativeWindow::create(
    const std::string& title, int32_t width, int32_t height, std::string& error)
{
    SDL_Window* window = SDL_CreateWindow(codePageToUtf8(title).c_str(), SDL_WINDOWPOS_UNDEFINED,
        SDL_WINDOWPOS_UNDEFINED, width, height, SDL_WINDOW_HIDDEN);
    if (!window) {
        error = SDL_GetError();
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<NativeWindow>(new NativeWindow(window, true));
}

std::unique_ptr<NativeWindow> NativeWindow::adopt(SDL_Window* window)
{
    if (!window)
        return nullptr;
    return std::unique_ptr<NativeWindow>(new NativeWindow(window, false));
}

NativeWindow::~NativeWindow()
{
    // Released for an adopted window too, since that window lives on and the mouse would otherwise
    // stay captured.
    setMouseCapture(false);
    if (m_owned)
        SDL_DestroyWindow(m_window);
}

void NativeWindow::show()
{
    SDL_ShowWindow(m_window);
    SDL_RaiseWindow(m_window);
}

bool NativeWindow::isVisible() const
{
    return (SDL_GetWindowFlags(m_window) & SDL_WINDOW_SHOWN) != 0;
}

bool NativeWindow::isMinimized() const
{
    return (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MINIMIZED) != 0;
}

void NativeWindow::setIcon(const std::vector<uint32_t>& pixels, int32_t size)
{
    // The surface below reads size * size pixels straight from the vector, so a count that does
    // not match is refused.
    if (size <= 0 || pixels.size() != static_cast<size_t>(size) * static_cast<size_t>(size))
        return;
    // The surface borrows the pixels without copying them; a row is size * 4 bytes, four for each
    // pixel.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint32_t*>(pixels.data()), size, size, 32, size * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface)
        return;
    SDL_SetWindowIcon(m_window, surface);
    SDL_FreeSurface(surface);
}

void NativeWindow::setClientSize(int32_t width, int32_t height)
{
    int x = 0;
    int y = 0;
    // Read before the resize and set again after it, in case the resize moves the window.
    SDL_GetWindowPosition(m_window, &x, &y);
    SDL_SetWindowSize(m_window, width, height);
    SDL_SetWindowPosition(m_window, x, y);
}

int32_t NativeWindow::clientWidth() const
{
    int width = 0;
    SDL_GetWindowSize(m_window, &width, nullptr);
    return width;
}

int32_t NativeWindow::clientHeight() const
{
    int height = 0;
    SDL_GetWindowSize(m_window, nullptr, &height);
    return height;
}

void NativeWindow::setMouseCapture(bool capture)
{
    m_captureWanted = capture;
    // Drivers without capture (dummy, offscreen, some Wayland compositors) refuse; the grab is a comfort.
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE);
}

uint32_t NativeWindow::id() const
{
    return SDL_GetWindowID(m_window);
}

} // namespace os
