#include "engine/os/Desktop.h"

#include <SDL.h>

#include "engine/os/CodePage.h"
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

} // namespace os
