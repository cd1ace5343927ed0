/*
 * Each handler appends zero or more window messages to the caller's vector, in the order they are
 * to be delivered, and make stamps them with the current window. The one thing remembered between
 * calls is the set of keys held down, from which key() works out the was-down bit. Characters come
 * by two routes that do not overlap: key() makes those of four control keys, and text() lets
 * through none of the control bytes, so one press never yields the same character twice.
 */
#include "engine/os/MessageTranslator.h"

#include "engine/core/CodePage.h"
#include "engine/os/VirtualKeys.h"

namespace os {

namespace {

// The buttons arrive as MK_ bits already and are only masked; Shift and Control are added. Left
// held with Shift gives MK_LBUTTON | MK_SHIFT, while Alt has no bit here.
uintptr_t mouseKeys(uint32_t buttons, uint32_t modifiers)
{
    uintptr_t keys = buttons & (MK_LBUTTON | MK_RBUTTON);
    if (modifiers & ModShift)
        keys |= MK_SHIFT;
    if (modifiers & ModControl)
        keys |= MK_CONTROL;
    return keys;
}

// The virtual key codes of these four equal their character codes, so key() can send the same
// wParam in WM_CHAR.
bool isCharacterKey(int32_t virtualKey)
{
    return virtualKey == VK_BACK || virtualKey == VK_TAB || virtualKey == VK_RETURN
        || virtualKey == VK_ESCAPE;
}

} // namespace

WindowMessage MessageTranslator::make(uint32_t message, uintptr_t wParam, intptr_t lParam) const
{
    return WindowMessage{m_window, message, wParam, lParam};
}

void MessageTranslator::key(
    bool pressed, int32_t keycode, uint32_t modifiers, bool repeat, std::vector<WindowMessage>& out)
{
    const int32_t virtualKey = virtualKeyFromKeycode(keycode);
    if (virtualKey == 0)
        return;
    // The Alt key itself counts as a system key even when the modifiers do not show it, as they
    // may not on its release.
    const bool system = (modifiers & ModAlt) != 0 || virtualKey == VK_MENU || virtualKey == VK_F10;
    const auto wParam = static_cast<uintptr_t>(virtualKey);
    if (!pressed) {
        m_keysDown.erase(virtualKey);
        out.push_back(make(system ? WM_SYSKEYUP : WM_KEYUP, wParam, 1 | kKeyWasDown | kKeyReleased));
        return;
    }
    // A second press with no release in between counts as a repeat even when SDL's flag is not
    // set.
    const bool wasDown = repeat || m_keysDown.count(virtualKey) != 0;
    m_keysDown.insert(virtualKey);
    const intptr_t lParam = 1 | (wasDown ? kKeyWasDown : 0);
    out.push_back(make(system ? WM_SYSKEYDOWN : WM_KEYDOWN, wParam, lParam));
    if (!system && (modifiers & ModControl) == 0 && isCharacterKey(virtualKey))
        out.push_back(make(WM_CHAR, wParam, lParam));
}

void MessageTranslator::text(const std::string& utf8, std::vector<WindowMessage>& out)
{
    for (const char c : utf8ToCodePage(utf8)) {
        const auto byte = static_cast<unsigned char>(c);
        // Control bytes and DEL are dropped because key() already sends backspace, tab, return and
        // escape.
        if (byte >= 0x20 && byte != 0x7F)
            out.push_back(make(WM_CHAR, byte, 1));
    }
}

void MessageTranslator::mouseMove(
    int32_t x, int32_t y, uint32_t buttons, uint32_t modifiers, std::vector<WindowMessage>& out)
{
    out.push_back(make(WM_MOUSEMOVE, mouseKeys(buttons, modifiers), makePointParam(x, y)));
}

void MessageTranslator::mouseButton(bool pressed, bool left, int32_t x, int32_t y, uint32_t buttons,
    uint32_t modifiers, std::vector<WindowMessage>& out)
{
    const uint32_t message
        = left ? (pressed ? WM_LBUTTONDOWN : WM_LBUTTONUP) : (pressed ? WM_RBUTTONDOWN : WM_RBUTTONUP);
    out.push_back(make(message, mouseKeys(buttons, modifiers), makePointParam(x, y)));
}

void MessageTranslator::windowEvent(WindowEvent event, std::vector<WindowMessage>& out)
{
    switch (event) {
    case WindowEvent::FocusGained:
        out.push_back(make(WM_ACTIVATE, WA_ACTIVE, 0));
        break;
    case WindowEvent::FocusLost:
        // Keys released while another program has the focus never report it.
        m_keysDown.clear();
        out.push_back(make(WM_ACTIVATE, WA_INACTIVE, 0));
        out.push_back(make(WM_KILLFOCUS, 0, 0));
        break;
    case WindowEvent::CloseRequested:
        out.push_back(make(WM_SYSCOMMAND, SC_CLOSE, 0));
        break;
    case WindowEvent::Quit:
        // A request to end from outside the window (SIGTERM, the session ending) closes the application
        // whether or not anybody listens to the close command.
        out.push_back(make(WM_CLOSE, 0, 0));
        break;
    case WindowEvent::Minimized:
        out.push_back(make(WM_SYSCOMMAND, SC_MINIMIZE, 0));
        break;
    case WindowEvent::Maximized:
        out.push_back(make(WM_SYSCOMMAND, SC_MAXIMIZE, 0));
        break;
    case WindowEvent::Restored:
        out.push_back(make(WM_SYSCOMMAND, SC_RESTORE, 0));
        break;
    case WindowEvent::Exposed:
        out.push_back(make(WM_PAINT, 0, 0));
        break;
    }
}

} // namespace os
