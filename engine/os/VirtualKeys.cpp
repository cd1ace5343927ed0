/*
 * Translates SDL keycodes into Win32 virtual-key numbers, by arithmetic where both sides run in
 * sequence and by tables elsewhere. The ranges and digit tables are tried first, then the pair
 * list; a key found in none of them gives 0.
 */
#include "engine/os/VirtualKeys.h"

#include <SDL.h>

namespace os {

namespace {

struct KeyPair {
    SDL_Keycode keycode;
    int32_t virtualKey;
};

// Several keycodes may share one virtual key, as left and right Shift do, so the table cannot be
// turned round to find a single keycode.
constexpr KeyPair kKeys[] = {
    {SDLK_BACKSPACE, VK_BACK},
    {SDLK_TAB, VK_TAB},
    {SDLK_RETURN, VK_RETURN},
    {SDLK_KP_ENTER, VK_RETURN},
    {SDLK_LSHIFT, VK_SHIFT},
    {SDLK_RSHIFT, VK_SHIFT},
    {SDLK_LCTRL, VK_CONTROL},
    {SDLK_RCTRL, VK_CONTROL},
    {SDLK_LALT, VK_MENU},
    {SDLK_RALT, VK_MENU},
    {SDLK_PAUSE, VK_PAUSE},
    {SDLK_CAPSLOCK, VK_CAPITAL},
    {SDLK_ESCAPE, VK_ESCAPE},
    {SDLK_SPACE, VK_SPACE},
    {SDLK_PAGEUP, 33},
    {SDLK_PAGEDOWN, 34},
    {SDLK_END, 35},
    {SDLK_HOME, 36},
    {SDLK_LEFT, VK_LEFT},
    {SDLK_UP, VK_UP},
    {SDLK_RIGHT, VK_RIGHT},
    {SDLK_DOWN, VK_DOWN},
    {SDLK_INSERT, 45},
    {SDLK_DELETE, 46},
    {SDLK_KP_MULTIPLY, 106},
    {SDLK_KP_PLUS, 107},
    {SDLK_SEPARATOR, 108},
    {SDLK_KP_MINUS, 109},
    {SDLK_KP_PERIOD, 110},
    {SDLK_KP_DECIMAL, 110},
    {SDLK_KP_DIVIDE, 111},
    {SDLK_SEMICOLON, 186},
    {SDLK_EQUALS, 187},
    {SDLK_COMMA, 188},
    {SDLK_MINUS, 189},
    {SDLK_PERIOD, 190},
    {SDLK_SLASH, 191},
    {SDLK_BACKQUOTE, 192},
    {SDLK_LEFTBRACKET, 219},
    {SDLK_BACKSLASH, 220},
    {SDLK_RIGHTBRACKET, 221},
    {SDLK_QUOTE, 222},
};

// The position is the digit, so the order matters: SDLK_KP_5 at index 5 gives 96 + 5 = 101. SDL
// numbers keypad 0 after keypad 9, which rules out plain subtraction.
constexpr SDL_Keycode kKeypadDigits[] = {SDLK_KP_0, SDLK_KP_1, SDLK_KP_2, SDLK_KP_3, SDLK_KP_4, SDLK_KP_5,
    SDLK_KP_6, SDLK_KP_7, SDLK_KP_8, SDLK_KP_9};

// Index 0 is F1, so F10 at index 9 gives 112 + 9 = 121.
constexpr SDL_Keycode kFunctionKeys[] = {SDLK_F1, SDLK_F2, SDLK_F3, SDLK_F4, SDLK_F5, SDLK_F6, SDLK_F7,
    SDLK_F8, SDLK_F9, SDLK_F10, SDLK_F11, SDLK_F12};

} // namespace

int32_t virtualKeyFromKeycode(int32_t keycode)
{
    // SDL names letter keys by their lower-case code: SDLK_c is 2 past SDLK_a and gives 'A' + 2 =
    // 67.
    if (keycode >= SDLK_a && keycode <= SDLK_z)
        return 'A' + (keycode - SDLK_a);
    if (keycode >= SDLK_0 && keycode <= SDLK_9)
        return '0' + (keycode - SDLK_0);
    for (int32_t i = 0; i < 10; ++i) {
        if (keycode == kKeypadDigits[i])
            return VK_NUMPAD0 + i;
    }
    for (int32_t i = 0; i < 12; ++i) {
        if (keycode == kFunctionKeys[i])
            return VK_F1 + i;
    }
    for (const KeyPair& pair : kKeys) {
        if (pair.keycode == keycode)
            return pair.virtualKey;
    }
    return 0;
}

int32_t keycodeFromName(const char* name)
{
    const SDL_Keycode keycode = SDL_GetKeyFromName(name);
    return keycode == SDLK_UNKNOWN ? 0 : keycode;
}

} // namespace os
