/*
 * Merges posted messages and translated SDL events into one queue, handed out oldest first. next()
 * turns to SDL only when that queue is empty and passes events to translate(), which drops those
 * of other windows and lets m_translator write the resulting messages into m_scratch, from where
 * they join the queue. wait() rests between frames but returns at once while messages are queued,
 * so a loop is expected to empty next() before it waits.
 */
#include "engine/os/EventPump.h"

#include <SDL.h>

#include <chrono>
#include <thread>

#include "engine/os/NativeWindow.h"

namespace os {

namespace {

constexpr int kLastMillisecondSleepUs = 200;


// Each KMOD mask covers the left and the right key, so either one sets the flag.
uint32_t modifiersOf(uint16_t mod)
{
    uint32_t modifiers = 0;
    if (mod & KMOD_SHIFT)
        modifiers |= ModShift;
    if (mod & KMOD_CTRL)
        modifiers |= ModControl;
    if (mod & KMOD_ALT)
        modifiers |= ModAlt;
    return modifiers;
}

// Only the left and right buttons are carried over; any others held are left out.
uint32_t buttonsOf(uint32_t state)
{
    uint32_t buttons = 0;
    if (state & SDL_BUTTON_LMASK)
        buttons |= MK_LBUTTON;
    if (state & SDL_BUTTON_RMASK)
        buttons |= MK_RBUTTON;
    return buttons;
}

} // namespace

// The pump filters events by this window and the translator has its own pointer, so both change
// together. With null, events from any window are accepted.
void EventPump::setWindow(NativeWindow* window)
{
    m_window = window;
    m_translator.setWindow(window);
}

void EventPump::post(const WindowMessage& message)
{
    m_pending.push_back(message);
}

bool EventPump::next(WindowMessage& message)
{
    // Polling stops at the first event that yields a message. Events that yield none are passed
    // over, at most 256 a call, so a flood of them cannot hold the caller here.
    if (m_pending.empty() && SDL_WasInit(SDL_INIT_EVENTS)) {
        SDL_Event event;
        // Bounded by what is queued now: events that arrive meanwhile wait for the next call.
        for (int i = 0; i < 256 && m_pending.empty() && SDL_PollEvent(&event); ++i)
            translate(&event);
    }
    if (m_pending.empty())
        return false;
    message = m_pending.front();
    m_pending.pop_front();
    return true;
}

void EventPump::wait(uint32_t milliseconds)
{
    if (!m_pending.empty())
        return;
    // Without SDL's events there is nothing to wait on, so the thread only yields, whatever time
    // was asked for.
    if (!SDL_WasInit(SDL_INIT_EVENTS)) {
        std::this_thread::yield();
        return;
    }
    // The last millisecond before a frame: a short sleep keeps the frame on time to a fraction of a
    // millisecond, where yielding in a loop that polls the window system cost the game a tenth of its time.
    if (milliseconds == 0) {
        std::this_thread::sleep_for(std::chrono::microseconds(kLastMillisecondSleepUs));
        return;
    }
    // The null pointer leaves the event that ends the wait in SDL's queue, where next() will poll
    // it.
    SDL_WaitEventTimeout(nullptr, static_cast<int>(milliseconds));
}

void EventPump::translate(const void* data)
{
    const SDL_Event& event = *static_cast<const SDL_Event*>(data);
    const uint32_t ours = m_window ? m_window->id() : 0;
    // SDL gives window id 0 to events that belong to no window, such as keys without a focused
    // one; those are let through.
    auto isOurs = [&](uint32_t windowId) { return ours == 0 || windowId == 0 || windowId == ours; };
    m_scratch.clear();
    switch (event.type) {
    case SDL_QUIT:
        m_translator.windowEvent(WindowEvent::Quit, m_scratch);
        break;
    case SDL_WINDOWEVENT:
        if (!isOurs(event.window.windowID))
            break;
        switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            m_translator.windowEvent(WindowEvent::FocusGained, m_scratch);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            m_translator.windowEvent(WindowEvent::FocusLost, m_scratch);
            break;
        case SDL_WINDOWEVENT_CLOSE:
            m_translator.windowEvent(WindowEvent::CloseRequested, m_scratch);
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            m_translator.windowEvent(WindowEvent::Minimized, m_scratch);
            break;
        case SDL_WINDOWEVENT_MAXIMIZED:
            m_translator.windowEvent(WindowEvent::Maximized, m_scratch);
            break;
        case SDL_WINDOWEVENT_RESTORED:
            m_translator.windowEvent(WindowEvent::Restored, m_scratch);
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            m_translator.windowEvent(WindowEvent::Exposed, m_scratch);
            break;
        default:
            break;
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (isOurs(event.key.windowID))
            m_translator.key(event.type == SDL_KEYDOWN, event.key.keysym.sym,
                modifiersOf(event.key.keysym.mod), event.key.repeat != 0, m_scratch);
        break;
    case SDL_TEXTINPUT:
        if (isOurs(event.text.windowID))
            m_translator.text(event.text.text, m_scratch);
        break;
    // Motion events bring their button state but no modifier keys, so the modifiers are asked of
    // SDL.
    case SDL_MOUSEMOTION:
        if (isOurs(event.motion.windowID))
            m_translator.mouseMove(event.motion.x, event.motion.y, buttonsOf(event.motion.state),
                modifiersOf(SDL_GetModState()), m_scratch);
        break;
    // The event names only the button that changed, so the buttons held are read from SDL's
    // current mouse state.
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (isOurs(event.button.windowID)
            && (event.button.button == SDL_BUTTON_LEFT || event.button.button == SDL_BUTTON_RIGHT))
            m_translator.mouseButton(event.type == SDL_MOUSEBUTTONDOWN,
                event.button.button == SDL_BUTTON_LEFT, event.button.x, event.button.y,
                buttonsOf(SDL_GetMouseState(nullptr, nullptr)), modifiersOf(SDL_GetModState()), m_scratch);
        break;
    default:
        break;
    }
    // One event may give no message or several; they are appended in the translator's order,
    // behind what already waits.
    m_pending.insert(m_pending.end(), m_scratch.begin(), m_scratch.end());
}

} // namespace os
