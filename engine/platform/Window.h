#pragma once
// The application's own window in standalone mode: caption, system menu, minimise and maximise boxes,
// not resizable, hidden until the display shows it. Runs on an SDL2 window here.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/App.h"
#include "engine/core/Object.h"

namespace engine {

// Remembers the class name and icon that Window::create uses; the class is named "Kelvo".
bool registerWindowClass(InstanceHandle instance, const std::string& className, int32_t iconId);

class Window : public Object {
public:
    Window();
    ~Window() override;

    // False, with the reason logged, when no window can be made.
    bool create(InstanceHandle instance, const std::string& title, int32_t width, int32_t height);
    WindowHandle handle() const { return m_window.get(); }
    int32_t clientWidth() const { return m_clientWidth; }
    int32_t clientHeight() const { return m_clientHeight; }

private:
    std::unique_ptr<os::NativeWindow> m_window;
    int32_t m_clientWidth = 0;
    int32_t m_clientHeight = 0;
};

} // namespace engine
