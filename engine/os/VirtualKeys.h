#pragma once
// The Win32 virtual-key numbers that layouts and game code use, translated from SDL keycodes.

#include <cstdint>

namespace os {

enum : int32_t {
    VK_BACK = 8,
    VK_TAB = 9,
    VK_RETURN = 13,
    VK_SHIFT = 16,
    VK_CONTROL = 17,
    VK_MENU = 18,
    VK_PAUSE = 19,
    VK_CAPITAL = 20,
    VK_ESCAPE = 27,
    VK_SPACE = 32,
    VK_LEFT = 37,
    VK_UP = 38,
    VK_RIGHT = 39,
    VK_DOWN = 40,
    // A letter's key is its capital's character code.
    VK_C = 'C',
    VK_P = 'P',
    VK_NUMPAD0 = 96,
    VK_F1 = 112,
    VK_F10 = 121,
    VK_F12 = 123,
};

// The virtual key of an SDL keycode, 0 for keys without one.
int32_t virtualKeyFromKeycode(int32_t keycode);

// The SDL keycode of a key name as SDL spells it ("A", "F10", "Keypad 5", "Left Alt"), 0 when unknown.
int32_t keycodeFromName(const char* name);

} // namespace os
