/*
 * Wraps SDL's keyboard, clipboard and cursor calls, and turns points of the scaled game picture
 * into window points. warpMouseLogical() converts with logicalToWindow() and moves the pointer
 * through warpMouse().
 */
#include "engine/os/Desktop.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>

#include "engine/core/CodePage.h"
#include "engine/os/NativeWindow.h"

namespace os {

bool isControlDown()
{
    return (SDL_GetModState() & KMOD_CTRL) != 0;
}

std::string clipboardText()
{
    if (!SDL_WasInit(SDL_INIT_VIDEO) || !SDL_HasClipboardText())
        return "";
    char* text = SDL_GetClipboardText();
    if (!text)
        return "";
    std::string converted = utf8ToCodePage(text);
    // SDL allocated the text, so SDL_free() must release it, after the conversion has read it.
    SDL_free(text);
    return converted;
}

void showCursor(bool show)
{
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

void warpMouse(NativeWindow* window, int32_t x, int32_t y)
{
    if (window)
        SDL_WarpMouseInWindow(window->sdlWindow(), x, y);
}

// For 800x600 in 1920x1080 the scale is min(2.4, 1.8) = 1.8 and the left bar 240 wide, so (400,
// 300) gives (960, 540). Rounding is downwards for negative results too: x = -200 gives -119.1,
// hence -120.
WindowPoint logicalToWindow(int32_t x, int32_t y, int32_t logicalWidth, int32_t logicalHeight,
    int32_t windowWidth, int32_t windowHeight)
{
    // Without a usable size there is no scale, and a zero logical size would divide by zero, so
    // the point comes back unchanged.
    if (logicalWidth <= 0 || logicalHeight <= 0 || windowWidth <= 0 || windowHeight <= 0)
        return { x, y };
    const double scale = std::min(
        static_cast<double>(windowWidth) / logicalWidth, static_cast<double>(windowHeight) / logicalHeight);
    const double left = (windowWidth - logicalWidth * scale) / 2.0;
    const double top = (windowHeight - logicalHeight * scale) / 2.0;
    // The centre of the logical pixel, so that the point maps back to the same logical pixel.
    return { static_cast<int32_t>(std::floor(left + (x + 0.5) * scale)),
        static_cast<int32_t>(std::floor(top + (y + 0.5) * scale)) };
}

void warpMouseLogical(NativeWindow* window, int32_t x, int32_t y, int32_t logicalWidth, int32_t logicalHeight)
{
    if (!window)
        return;
    const WindowPoint point
        = logicalToWindow(x, y, logicalWidth, logicalHeight, window->clientWidth(), window->clientHeight());
    warpMouse(window, point.x, point.y);
}

} // namespace os
