#pragma once
// The message queue of the application's own window: SDL events translated into window messages, plus
// messages posted by the program itself. Waiting blocks in SDL until an event arrives or the time is up,
// so an idle program sleeps instead of spinning.

#include <cstdint>
#include <deque>
#include <vector>

#include "engine/os/MessageTranslator.h"

namespace os {

class EventPump {
public:
    // Events of other windows are dropped; with no window every event counts.
    void setWindow(NativeWindow* window);
    void post(const WindowMessage& message);
    // The next message, posted ones first; false when none is waiting.
    bool next(WindowMessage& message);
    // Returns when an event arrives or after the given milliseconds; 0 only yields the processor.
    void wait(uint32_t milliseconds);

private:
    void translate(const void* event);

    NativeWindow* m_window = nullptr;
    MessageTranslator m_translator;
    std::deque<WindowMessage> m_pending;
    std::vector<WindowMessage> m_scratch;
};

} // namespace os
