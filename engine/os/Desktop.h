#pragma once
// Small desktop services the game and the edit boxes ask for: the Control key's state, the clipboard's
// text and the mouse cursor. Run on SDL2 here.

#include <cstdint>
#include <string>

namespace os {

class NativeWindow;

bool isControlDown();
// The clipboard's text in Windows-1252 (characters the code page lacks dropped); empty when there is none.
std::string clipboardText();
// Showing an already shown cursor (or hiding a hidden one) changes nothing.
void showCursor(bool show);
// Moves the pointer to a point of the window's client area.
void warpMouse(NativeWindow* window, int32_t x, int32_t y);

// Where a point of the game's logical picture (logicalWidth x logicalHeight) lies in a window of
// windowWidth x windowHeight pixels that shows the picture scaled to fit, centred, letterboxed.
struct WindowPoint {
    int32_t x;
    int32_t y;
};
WindowPoint logicalToWindow(int32_t x, int32_t y, int32_t logicalWidth, int32_t logicalHeight,
    int32_t windowWidth, int32_t windowHeight);
// Moves the pointer to a point of the logical picture, wherever the window shows it.
void warpMouseLogical(
    NativeWindow* window, int32_t x, int32_t y, int32_t logicalWidth, int32_t logicalHeight);

} // namespace os
