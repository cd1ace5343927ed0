#pragma once
// The window messages the application handles, under their Win32 numbers, and the message record that
// SDL events are translated into (and that a host forwards through the embedding exports).

#include <cstdint>

namespace os {

class NativeWindow;

enum : uint32_t {
    WM_ACTIVATE = 0x0006,
    WM_KILLFOCUS = 0x0008,
    WM_PAINT = 0x000F,
    WM_CLOSE = 0x0010,
    WM_QUIT = 0x0012,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_CHAR = 0x0102,
    WM_SYSKEYDOWN = 0x0104,
    WM_SYSKEYUP = 0x0105,
    WM_SYSCOMMAND = 0x0112,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205,
};

// WM_ACTIVATE's low word.
enum : uint32_t { WA_INACTIVE = 0, WA_ACTIVE = 1, WA_CLICKACTIVE = 2 };

// WM_SYSCOMMAND's command, in wParam & 0xFFF0.
enum : uint32_t {
    SC_MINIMIZE = 0xF020,
    SC_MAXIMIZE = 0xF030,
    SC_CLOSE = 0xF060,
    SC_KEYMENU = 0xF100,
    SC_RESTORE = 0xF120,
    SC_SCREENSAVE = 0xF140,
};

// Mouse messages' wParam: the buttons and modifier keys held.
enum : uint32_t { MK_LBUTTON = 0x0001, MK_RBUTTON = 0x0002, MK_SHIFT = 0x0004, MK_CONTROL = 0x0008 };

// Key messages' lParam: the repeat count in the low word, bit 30 when the key was already down, bit 31 on
// release.
constexpr int64_t kKeyWasDown = int64_t(1) << 30;
constexpr int64_t kKeyReleased = int64_t(1) << 31;

struct WindowMessage {
    NativeWindow* window = nullptr;
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

// A mouse message's lParam: x in the signed low word, y in the signed high word.
constexpr intptr_t makePointParam(int32_t x, int32_t y)
{
    return static_cast<intptr_t>(
        (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16) | static_cast<uint16_t>(x));
}

// What the system does with a message nobody handles: nothing, here; the window manager has already
// acted on whatever the message reports.
inline intptr_t defWindowProc(NativeWindow*, uint32_t, uintptr_t, intptr_t)
{
    return 0;
}

} // namespace os
