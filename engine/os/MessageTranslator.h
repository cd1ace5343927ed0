#pragma once
// Turns input events into the window messages the application handles: keys with the repeat bit, Alt
// chords and F10 as system keys, characters in Windows-1252 (backspace, tab, return and escape made from
// their keys), mouse messages with the buttons held, activation and the system commands.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/os/WindowMessages.h"

namespace os {

enum KeyModifier : uint32_t { ModShift = 1, ModControl = 2, ModAlt = 4 };

enum class WindowEvent {
    FocusGained,
    FocusLost,
    CloseRequested,
    Quit,
    Minimized,
    Maximized,
    Restored,
    Exposed
};

class MessageTranslator {
public:
    void setWindow(NativeWindow* window) { m_window = window; }

    // keycode is an SDL keycode; repeat is SDL's own auto-repeat flag.
    void key(bool pressed, int32_t keycode, uint32_t modifiers, bool repeat, std::vector<WindowMessage>& out);
    void text(const std::string& utf8, std::vector<WindowMessage>& out);
    // buttons: MK_LBUTTON and MK_RBUTTON held after the event.
    void mouseMove(
        int32_t x, int32_t y, uint32_t buttons, uint32_t modifiers, std::vector<WindowMessage>& out);
    void mouseButton(bool pressed, bool left, int32_t x, int32_t y, uint32_t buttons, uint32_t modifiers,
        std::vector<WindowMessage>& out);
    void windowEvent(WindowEvent event, std::vector<WindowMessage>& out);

private:
    WindowMessage make(uint32_t message, uintptr_t wParam, intptr_t lParam) const;

    NativeWindow* m_window = nullptr;
    std::set<int32_t> m_keysDown;
};

} // namespace os
